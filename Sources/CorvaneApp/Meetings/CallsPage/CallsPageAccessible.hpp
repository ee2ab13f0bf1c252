#pragma once

namespace corvane {

// Screen readers read the Calls page's drawn parts by what they are: the list of calls as a list
// whose day headings are headings and whose calls are items (the rows are drawn, so each is an
// element of its own made on demand), and the Notes and Transcript buttons as page tabs. Once per
// process; the views call it as they are made.
void readCallsPageAloud();

}  // namespace corvane
