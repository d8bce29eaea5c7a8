# Run by cpack (CPACK_PRE_BUILD_SCRIPTS) on the staged tree before it is packed: adds
# /usr/share/doc/dat-editor with the changelog and copyright, and compresses the man
# pages, as Debian's policy asks of a package.
set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc "${root}/share/doc/${CPACK_PACKAGE_NAME}")

find_program(DAT_GZIP gzip REQUIRED)
# -n leaves the name and time out, so the same files give the same package.
function(dat_gzip file)
  execute_process(COMMAND ${DAT_GZIP} -9nf "${file}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${file} failed: ${status}")
  endif()
endfunction()

# The package's version is the changelog's newest entry: a version raised without an
# entry is caught here, not by the users' package manager.
file(STRINGS "${CPACK_DAT_DEBIAN_DIR}/changelog" newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^${CPACK_PACKAGE_NAME} \\(${CPACK_PACKAGE_VERSION}\\) ")
  message(FATAL_ERROR "dist/debian/changelog starts with \"${newest}\": "
                      "it needs an entry for ${CPACK_PACKAGE_VERSION}")
endif()

file(MAKE_DIRECTORY "${doc}")
file(COPY_FILE "${CPACK_DAT_DEBIAN_DIR}/copyright" "${doc}/copyright")
# A package whose version has no Debian revision is native: its changelog is changelog.gz.
file(COPY_FILE "${CPACK_DAT_DEBIAN_DIR}/changelog" "${doc}/changelog")
dat_gzip("${doc}/changelog")

file(GLOB_RECURSE pages "${root}/${CPACK_DAT_MAN_DIR}/*.[1-9]")
foreach(page IN LISTS pages)
  dat_gzip("${page}")
endforeach()
