#pragma once

namespace corvane {

// Screen readers read the Calls page's list of calls as a list whose day headings are headings
// and whose calls are items: the rows are drawn, so each is an element of its own made on demand.
// Once per process; the list view calls it as it is made.
void readCallListRowsAsHeadingsAndItems();

}  // namespace corvane
