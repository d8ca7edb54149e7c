# The resources in Qt's resource system, built into the window's library.
set_source_files_properties(TFORM1.json PROPERTIES QT_RESOURCE_ALIAS TFORM1)
set_source_files_properties(icons/quillmark-32.png PROPERTIES QT_RESOURCE_ALIAS TFORM1ICON)
set_source_files_properties(icons/quillmark-64.png PROPERTIES QT_RESOURCE_ALIAS MAINICON)
qt_add_resources(unit1_form quillmark_resources
  PREFIX /
  FILES TFORM1.json icons/quillmark-32.png icons/quillmark-64.png)
