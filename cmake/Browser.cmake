# The browser (the web page, built with emscripten): what the rooms need before they are read.

# Exceptions as wasm's own: smaller than emulating them in JS, and without either a throw would
# abort the page's worker.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
