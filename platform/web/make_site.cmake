# Makes the site from the built page: index.html with a link to the web app
# manifest, the manifest, the icons, and the service worker named after a
# digest of the pages, and the class report's page report.html beside it.
# Run as a script: cmake -DPAGE= -DREPORT= -DSITE= -DWEB= -DICON= -DCONVERT= -P
file(MAKE_DIRECTORY ${SITE})
file(READ ${PAGE} page)
string(REPLACE "<!--site-head-->"
  "<link rel=\"manifest\" href=\"manifest.webmanifest\">\n<link rel=\"icon\" href=\"icon-192.png\">\n<link rel=\"apple-touch-icon\" href=\"icon-192.png\">"
  page "${page}")
file(WRITE ${SITE}/index.html "${page}")
configure_file(${REPORT} ${SITE}/report.html COPYONLY)
file(SHA256 ${SITE}/index.html page_digest)
file(SHA256 ${SITE}/report.html report_digest)
string(SHA256 digest "${page_digest}${report_digest}")
string(SUBSTRING ${digest} 0 16 digest)
file(READ ${WEB}/sw.js worker)
string(REPLACE "@PAGE_DIGEST@" "${digest}" worker "${worker}")
file(WRITE ${SITE}/sw.js "${worker}")
configure_file(${WEB}/manifest.webmanifest ${SITE}/manifest.webmanifest COPYONLY)
foreach(size 192 512)
  execute_process(COMMAND ${CONVERT} ${ICON} -filter point -resize ${size}x${size} ${SITE}/icon-${size}.png
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot make the ${size} x ${size} icon")
  endif()
endforeach()
