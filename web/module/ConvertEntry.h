#pragma once

// What the page's worker calls, one document at a time.

extern "C" {

// The name of the output that converting the document named source writes, for the worker to
// prepare before the conversion begins; valid until the next call.
const char* quillmark_output_name(const char* source);

// Converts the document the page registered under name into the output it prepared for it, as
// the window converts a document: Open, then Convert. Returns how it ended, by the name the page
// gives the document's state: one of the outcomes below.
const char* quillmark_convert(const char* name);

// What the window would have shown for the last document: its message, or the error's text;
// empty after a conversion.
const char* quillmark_message();
}

namespace quillmark_outcome {
inline constexpr char converted[] = "converted";
inline constexpr char notADocument[] = "message"; // the message says it is not a document
inline constexpr char failed[] = "error";
} // namespace quillmark_outcome
