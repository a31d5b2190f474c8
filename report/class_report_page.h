#pragma once
// The class report as a page and as a table: made here once, from the
// counted results alone, so that `morvalix --class-report` (kit/) and the
// page report.html (platform/web/) show the same report.

#include <string>
#include <string_view>

#include "report/class_report.h"

namespace morvalix {

// The report's style sheet, its print rules for one or two A4 pages among them.
std::string_view classReportStyle();
// The report itself, from its heading to the closing line, which begins with
// `madeBy` (a sentence saying what made the page).
std::string classReportBody(const ClassResults& results, const ClassSummary& summary, std::string_view madeBy);

// index.html: Japanese, its style sheet inside, no script, printable on one
// or two A4 pages.
std::string buildClassReportPage(const ClassResults& results, const ClassSummary& summary);
// results.csv: UTF-8 with a byte order mark (so that a spreadsheet reads the
// names), CR LF, one row a pupil: name, score, finished, each question's
// first answer.
std::string buildClassReportCsv(const ClassResults& results);

}  // namespace morvalix
