// The page report.html: the class report in the teacher's browser. The
// page (report_shell.html) hands the result texts it was given, pasted or
// read from files, to these functions, and shows the report they make: the
// same reading, counting and page as `morvalix --class-report`
// (report/class_report.h, report/class_report_page.h). Nothing leaves the
// teacher's device.

#include <emscripten.h>

#include <string>

#include "report/class_report.h"
#include "report/class_report_page.h"

namespace {

morvalix::ClassResults gResults;
std::string gPage;

}  // namespace

// Forgets every input read so far.
extern "C" EMSCRIPTEN_KEEPALIVE void mvx_report_reset() { gResults = {}; }

// Reads one input: result texts or a CSV, named `source` in the report.
extern "C" EMSCRIPTEN_KEEPALIVE void mvx_report_add(const char* text, const char* source) {
  morvalix::readResultInput(text, source, gResults);
}

// The report of everything read since the last reset, as the body of a page.
extern "C" EMSCRIPTEN_KEEPALIVE const char* mvx_report_html() {
  gPage = morvalix::classReportBody(gResults, morvalix::summariseClass(gResults),
                                    "このページ（report.html）が、この端末の中だけで集計しました。");
  return gPage.c_str();
}

// The report's style sheet, its print rules among them.
extern "C" EMSCRIPTEN_KEEPALIVE const char* mvx_report_style() { return morvalix::classReportStyle().data(); }
