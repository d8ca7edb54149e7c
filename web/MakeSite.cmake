# Assembles the static site: the page, its worker, the streams' files for them, the converter's
# module, the icons, the web app manifest, the headers file for hosts that read one and the
# service worker, whose cache is named after the project's version and what the site holds, so
# that any change to the site makes browsers take the new one.
# cmake -DWEB=<web/> -DBROWSER_FILES=<platform/streams/Browser> -DICONS=<resources/icons>
#       -DMODULE=<folder of quillmark.js> -DSITE=<out> -DVERSION=<x.y.z>
#       -DRSVG_CONVERT=<rsvg-convert> -P MakeSite.cmake
file(REMOVE_RECURSE ${SITE})
file(MAKE_DIRECTORY ${SITE})
set(pages index.html app.js worker.js style.css)
foreach(name IN LISTS pages)
  file(COPY_FILE ${WEB}/${name} ${SITE}/${name})
endforeach()
set(browser_files WorkerFiles.js OutputStorage.js)
foreach(name IN LISTS browser_files)
  file(COPY_FILE ${BROWSER_FILES}/${name} ${SITE}/${name})
endforeach()
set(copied ${pages} ${browser_files})
file(COPY_FILE ${MODULE}/quillmark.js ${SITE}/quillmark.js)
file(COPY_FILE ${MODULE}/quillmark.wasm ${SITE}/quillmark.wasm)
file(COPY_FILE ${ICONS}/quillmark.svg ${SITE}/icon.svg)
file(COPY_FILE ${ICONS}/quillmark-64.png ${SITE}/icon-64.png)
# The installed app's icons, drawn from the SVG. The maskable one keeps the drawing within the
# middle circle that every launcher's mask leaves (80% of the side): a 288-pixel square in 512,
# on the page's background.
function(render_icon name)
  execute_process(COMMAND ${RSVG_CONVERT} ${ARGN} -o ${SITE}/${name} ${ICONS}/quillmark.svg
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${RSVG_CONVERT} could not draw ${name}")
  endif()
endfunction()
render_icon(icon-192.png -w 192 -h 192)
render_icon(icon-512.png -w 512 -h 512)
render_icon(icon-maskable-512.png -w 288 -h 288 --page-width 512 --page-height 512 --left 112
  --top 112 -b "#f6f5f2")
set(icons icon.svg icon-64.png icon-192.png icon-512.png icon-maskable-512.png)
set(PROJECT_VERSION ${VERSION})
configure_file(${WEB}/manifest.webmanifest.in ${SITE}/manifest.webmanifest @ONLY)

# The page's policy, as headers for the hosts that read a `_headers` file (and for ./run web's
# server): the same as the page's <meta> policy, which a worker's script does not get, and which
# cannot forbid framing.
file(READ ${WEB}/index.html page)
if(NOT page MATCHES "http-equiv=\"Content-Security-Policy\" content=\"([^\"]+)\"")
  message(FATAL_ERROR "index.html has no Content-Security-Policy")
endif()
file(WRITE ${SITE}/_headers "/*\n  Content-Security-Policy: ${CMAKE_MATCH_1}; frame-ancestors 'none'\n")

set(files ${copied} quillmark.js quillmark.wasm ${icons} manifest.webmanifest)
set(digests "")
foreach(name IN LISTS files)
  file(SHA256 ${SITE}/${name} digest)
  string(APPEND digests "${name}:${digest}\n")
endforeach()
string(SHA256 site_digest "${digests}")
string(SUBSTRING ${site_digest} 0 12 site_digest)
set(QUILLMARK_CACHE_NAME "quillmark-${VERSION}-${site_digest}")
set(QUILLMARK_SITE_FILES "'./'")
foreach(name IN LISTS files)
  string(APPEND QUILLMARK_SITE_FILES ", '${name}'")
endforeach()
configure_file(${WEB}/sw.js.in ${SITE}/sw.js @ONLY)
