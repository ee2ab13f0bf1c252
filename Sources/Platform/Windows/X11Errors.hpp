#pragma once

namespace corvane {

// Xlib ends the process on any error its default handler sees, and a window that vanishes between
// two requests is ordinary for a desktop client. Errors on a connection registered here are
// ignored (the call that caused one just fails); errors on other connections go to the handler
// installed before. `display` is an Xlib `Display*`; stop before closing the connection.
void ignoreX11ErrorsOn(void* display);
void stopIgnoringX11ErrorsOn(void* display);

}  // namespace corvane
