# Makes the site from the built page: index.html with a link to the web app
# manifest, the class report's page report.html beside it, the manifest, the
# icons, and the service worker, which carries the SHA-256 of each of those
# files and is named after them all.
# Run as a script: cmake -DPAGE= -DREPORT= -DSITE= -DWEB= -DICON= -DCONVERT= -P
file(MAKE_DIRECTORY ${SITE})
file(READ ${PAGE} page)
string(REPLACE "<!--site-head-->"
  "<link rel=\"manifest\" href=\"manifest.webmanifest\">\n<link rel=\"icon\" href=\"icon-192.png\">\n<link rel=\"apple-touch-icon\" href=\"icon-192.png\">"
  page "${page}")
file(WRITE ${SITE}/index.html "${page}")
configure_file(${REPORT} ${SITE}/report.html COPYONLY)
configure_file(${WEB}/manifest.webmanifest ${SITE}/manifest.webmanifest COPYONLY)
foreach(size 192 512)
  execute_process(COMMAND ${CONVERT} ${ICON} -filter point -resize ${size}x${size} ${SITE}/icon-${size}.png
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot make the ${size} x ${size} icon")
  endif()
endforeach()
# The worker takes a file into its cache only when its bytes have this
# digest: a half-copied or older file is never kept.
set(digests "")
foreach(name index.html report.html manifest.webmanifest icon-192.png icon-512.png)
  file(SHA256 ${SITE}/${name} digest)
  string(APPEND digests "  '${name}': '${digest}',\n")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 16 version)
file(READ ${WEB}/sw.js worker)
string(REPLACE "@VERSION@" "${version}" worker "${worker}")
string(REPLACE "  @DIGESTS@\n" "${digests}" worker "${worker}")
file(WRITE ${SITE}/sw.js "${worker}")
