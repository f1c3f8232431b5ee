# The window draws its texts with a system font that fontconfig finds (DejaVu Sans Bold, from
# fonts-dejavu-core, which the package depends on).
if(TARGET cashvan_render)
  pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
  target_link_libraries(cashvan_render PUBLIC PkgConfig::FONTCONFIG)
endif()
