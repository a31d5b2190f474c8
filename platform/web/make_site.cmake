# Makes the site from the built page: index.html with a link to the web app
# manifest, the manifest, the icons, and the service worker named after a
# digest of the page. Run as a script: cmake -DPAGE= -DSITE= -DWEB= -DICON= -DCONVERT= -P
file(MAKE_DIRECTORY ${SITE})
file(READ ${PAGE} page)
string(REPLACE "<!--site-head-->"
  "<link rel=\"manifest\" href=\"manifest.webmanifest\">\n<link rel=\"icon\" href=\"icon-192.png\">\n<link rel=\"apple-touch-icon\" href=\"icon-192.png\">"
  page "${page}")
file(WRITE ${SITE}/index.html "${page}")
file(SHA256 ${SITE}/index.html digest)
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
