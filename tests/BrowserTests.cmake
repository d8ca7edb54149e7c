# The tests that only the browser's build has: what the page's entry point adds to the
# conversion's tables, the JavaScript's checks, and in headless Chromium and Firefox ESR the page
# itself, end to end (web/page.test.mjs, driven by puppeteer-core from npm).

# The conversion's tables go through the page's entry point, as the worker's calls do.
target_link_libraries(unit1_conversion_test PRIVATE quillmark_web_entry)
target_include_directories(unit1_conversion_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/conversion
  ${PROJECT_SOURCE_DIR}/web/module)

# The browser's table of files against its declaration (tsconfig.json says which files): a
# method missing or misnamed in either table, or called wrongly, fails. TypeScript comes from npm,
# as the page's tests' packages do.
add_test(NAME web_file_table_contract
  COMMAND ${NODE} ${CMAKE_CURRENT_SOURCE_DIR}/web/node_modules/typescript/bin/tsc
    -p ${CMAKE_CURRENT_SOURCE_DIR}/web/tsconfig.json)
set_tests_properties(web_file_table_contract PROPERTIES TIMEOUT 120 LABELS lint)
# Every JavaScript file of the project, by ESLint's rules (eslint.config.js), from npm too.
add_test(NAME web_javascript_lint
  COMMAND ${NODE} ${CMAKE_CURRENT_SOURCE_DIR}/web/node_modules/eslint/bin/eslint.js
    -c ${CMAKE_CURRENT_SOURCE_DIR}/web/eslint.config.js .
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
set_tests_properties(web_javascript_lint PROPERTIES TIMEOUT 120 LABELS lint)

# The page end to end, in each browser. puppeteer-core and axe-core come from npm, as
# package-lock.json has them: ./test installs them with npm ci first.
foreach(browser chromium firefox)
  add_test(NAME web_page_${browser}
    COMMAND ${NODE} --test --test-concurrency=1 ${CMAKE_CURRENT_SOURCE_DIR}/web/page.test.mjs)
  set_tests_properties(web_page_${browser} PROPERTIES TIMEOUT 900 LABELS e2e RUN_SERIAL ON
    ENVIRONMENT "QUILLMARK_BROWSER=${browser};QUILLMARK_SITE=${CMAKE_BINARY_DIR}/site;QUILLMARK_ARTEFACTS=${CMAKE_BINARY_DIR}/artefacts")
  # The installed app (its icons, file handlers and launches) and the headers the site sends.
  add_test(NAME web_app_${browser}
    COMMAND ${NODE} --test --test-concurrency=1 ${CMAKE_CURRENT_SOURCE_DIR}/web/app.test.mjs)
  set_tests_properties(web_app_${browser} PROPERTIES TIMEOUT 300 LABELS e2e RUN_SERIAL ON
    ENVIRONMENT "QUILLMARK_BROWSER=${browser};QUILLMARK_SITE=${CMAKE_BINARY_DIR}/site")
endforeach()
