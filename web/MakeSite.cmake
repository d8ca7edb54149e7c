# Assembles the static site: the page, its worker, the streams' files for them, the converter's
# module, the icon, the web app manifest and the service worker, whose cache is named after the
# project's version and what the site holds, so that any change to the site makes browsers take
# the new one.
# cmake -DWEB=<web/> -DBROWSER_FILES=<platform/streams/Browser> -DICONS=<resources/icons>
#       -DMODULE=<folder of quillmark.js> -DSITE=<out> -DVERSION=<x.y.z> -P MakeSite.cmake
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
set(PROJECT_VERSION ${VERSION})
configure_file(${WEB}/manifest.webmanifest.in ${SITE}/manifest.webmanifest @ONLY)

set(files ${copied} quillmark.js quillmark.wasm icon.svg icon-64.png manifest.webmanifest)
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
