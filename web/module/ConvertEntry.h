#pragma once

// What the page's worker calls, one document at a time.

extern "C" {

// Converts the document the page registered under name into "<name>.rtf", the output it
// prepared for it, as the window converts a document: Open, then Convert. Returns 0 when it was
// converted, 1 when it is not a Pocket PC Word document, 2 when it failed.
int quillmark_convert(const char* name);

// What the window would have shown for the last document: its message, or the error's text;
// empty after a conversion.
const char* quillmark_message();
}
