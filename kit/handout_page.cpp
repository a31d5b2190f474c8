// The handout's own prose is written in one notation, that of the notes of
// today's facts which pupils read beside the screens: HIV, T細胞 and B細胞 in
// half-width letters, figures in half-width digits (3年, 300点), 発症 (not
// 発病) and ください (not 下さい). The lesson's own texts (the screens, the
// questions, the feedback) are quoted exactly as the screen shows them, in
// its full-width style: 「ＨＩＶに感染しても、一生発病しない人は…」.
#include "kit/handout_page.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <sstream>

#include "content/diagram_steps.h"
#include "content/frame_topics.h"
#include "content/notes.h"
#include "kit/handout.h"
#include "kit/print_picture.h"
#include "lesson/diagram_session.h"
#include "lesson/lesson_state.h"

namespace morvalix {

std::string kilobytes(std::size_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f KB", static_cast<double>(bytes) / 1024.0);
  return text;
}

namespace {

// --- HTML -------------------------------------------------------------------

std::string escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The text of a screen for the alt attribute: its non-empty rows, trimmed,
// one after another.
std::string altText(const std::string& layer) {
  std::string out;
  std::istringstream rows(layer);
  std::string row;
  while (std::getline(rows, row)) {
    const auto first = row.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    if (!out.empty()) out += " / ";
    out += row.substr(first);
  }
  return out;
}

std::string_view kindName(FrameKind kind) {
  switch (kind) {
    case FrameKind::ChoiceQuestion:
      return "選択問題";
    case FrameKind::PercentQuestion:
      return "数で答える問題";
    case FrameKind::InfoPage:
      return "説明のページ";
    case FrameKind::DiagramIntro:
      return "図の案内";
    case FrameKind::ClosingPage:
      return "まとめのページ";
  }
  return "";
}

std::string diagramLink(DiagramId id) {
  return "<a href=\"#diagram-" + std::string(diagramName(id)) + "\">「" + std::string(diagramTitle(id)) + "」</a>";
}

std::string frameLink(int number) {
  return "<a href=\"#frame-" + std::to_string(number) + "\">フレーム" + std::to_string(number) + "</a>";
}

// A picture in its real colours on screen, and in the print palette on
// paper (the print picture is named by srcset, as it is never shown on
// screen; both load with the page, so that printing finds it ready).
std::string dualImage(const std::string& file, const std::string& cls, const std::string& size, const std::string& alt) {
  return "<img class=\"" + cls + " on-screen\" src=\"" + file + "\" " + size + " alt=\"" + alt + "\">" + "<img class=\"" +
         cls + " on-paper\" srcset=\"" + printPictureName(file) + "\" " + size + " alt=\"\">";
}

std::string screenImage(const std::string& file, const ScreenShot& shot, std::string_view cls = "screen") {
  return dualImage(file, std::string(cls), "width=\"1280\" height=\"800\"", escape(altText(shot.text)));
}

bool isQuestion(const Frame& frame) {
  return frame.kind == FrameKind::ChoiceQuestion || frame.kind == FrameKind::PercentQuestion;
}

// The scoring of a question that a teacher would not expect, in one line,
// or empty.
std::string scoringQuirk(const Frame& frame) {
  if (frame.kind == FrameKind::ChoiceQuestion && !frame.otherWrongFeedback) {
    return "採点の注意：選択肢にない数（たとえば9）を入力しても正解になります（元の教材のとおりです）。";
  }
  if (frame.kind == FrameKind::PercentQuestion && !frame.upperBound) {
    const std::string bound = std::to_string(static_cast<int>(frame.lowerBound));
    return "採点の注意：" + bound + "以上ならいくつでも正解になります（100を超える数も。元の教材のとおりです）。";
  }
  return {};
}

std::string textLines(const FeedbackLines& lines) {
  std::string out;
  for (std::string_view line : lines) out += "<span class=\"line\">" + escape(line) + "</span>";
  return out;
}

// The page on screen: the screens at exactly twice their pixels where the
// page is wide enough, scaled down smoothly below. On paper (A4 portrait):
// the screens in the print palette, two frames or more a page with the
// screen beside its texts, page numbers and the part's name in the running
// head, and nothing that only works on screen (links to jump, the
// animations, the copy boxes).
constexpr std::string_view kStyle = R"css(
:root { color-scheme: light; }
* { box-sizing: border-box; }
body { margin: 0 auto; max-width: 1340px; padding: 16px 24px 48px; color: #111; background: #fff;
  font-family: "Noto Sans CJK JP", "Noto Sans JP", "Hiragino Sans", "Yu Gothic", "Meiryo", sans-serif;
  font-size: 17px; line-height: 1.7; }
h1 { font-size: 2em; margin: .4em 0; }
h2 { font-size: 1.5em; border-bottom: 3px solid #111; margin-top: 2.4em; padding-bottom: .2em; }
h3 { font-size: 1.25em; margin: 0 0 .5em; }
a { color: #0645ad; }
img.screen { display: block; width: 1280px; max-width: 100%; height: auto; border: 1px solid #555;
  image-rendering: pixelated; image-rendering: crisp-edges; }
img.step { display: block; width: 100%; height: auto; border: 1px solid #555;
  image-rendering: pixelated; image-rendering: crisp-edges; }
img.on-paper { display: none; }
.line { display: block; white-space: pre-wrap; }
.screen-text { font-family: "Noto Sans Mono CJK JP", "MS Gothic", "Osaka-Mono", monospace; white-space: pre;
  overflow-x: auto; border-left: 4px solid #888; padding: .3em .8em;
  margin: .8em 0; }
section.frame, section.diagram, section.closing { border-top: 1px solid #999; padding: 1.2em 0 1.6em; }
.kind { font-weight: normal; font-size: .8em; border: 1px solid #111; border-radius: 4px; padding: 0 .4em;
  margin-left: .6em; }
.frame-body { margin-top: .8em; }
.frame-body .address { font-size: .85em; margin: 0 0 .3em; color: #444; }
.label { font-weight: bold; margin: .8em 0 .2em; }
ol.choices { list-style: none; padding: 0; margin: 0; }
table { border-collapse: collapse; width: 100%; margin: .4em 0; }
th, td { border: 1px solid #777; padding: .35em .6em; vertical-align: top; text-align: left; }
th { background: #eee; }
td.numbers { white-space: nowrap; width: 11em; }
table.notes td.place { width: 7em; }
table.notes td.quote { width: 14em; }
.note .teachers, .note .sources { display: block; margin-top: .2em; }
td.verdict { white-space: nowrap; width: 6.5em; font-weight: bold; }
tr.right td { border: 2px solid #111; }
.retry, .diagram-after, .note, .quirk { margin: .6em 0; padding: .4em .8em; border: 1px dashed #555; }
.quirk { border-style: solid; font-weight: bold; }
.note::before { content: "注　"; font-weight: bold; }
nav ul.frame-list { columns: 3 20em; list-style: none; padding-left: 1.4em; }
nav li { break-inside: avoid; }
table.answer-key { font-size: .9em; }
table.answer-key td.n { white-space: nowrap; width: 3.5em; }
table.answer-key td.mark { white-space: nowrap; width: 2.5em; text-align: center; }
.strip { display: grid; grid-template-columns: repeat(auto-fill, minmax(620px, 1fr)); gap: 12px; margin: .8em 0; }
.strip figure { margin: 0; break-inside: avoid; }
.strip figcaption { font-size: .85em; white-space: pre-wrap; }
.facts { margin: .4em 0; }
.title-page p { max-width: 60em; }
code { font-family: "Noto Sans Mono CJK JP", monospace; background: #f2f2f2; padding: 0 .25em; }
.worksheet .question { margin: .6em 0; break-inside: avoid; }
.worksheet .question p { margin: 0; }
.worksheet .choices { margin: .1em 0 0 1em; }
.worksheet .choices span { display: inline-block; margin-right: 1.2em; }
.worksheet .answer-room { display: inline-block; min-width: 6em; border-bottom: 1px solid #111; margin-left: .4em; }
.worksheet .write-room { border-bottom: 1px solid #777; height: 2em; }
.worksheet .name-room { display: flex; gap: 2em; margin: .6em 0 1em; }
.worksheet .name-room span { border-bottom: 1px solid #111; min-width: 5em; display: inline-block; }
@media print {
  @page { size: A4 portrait; margin: 13mm 12mm 14mm;
    @top-left { content: "「エイズと免疫」教師用資料"; font-size: 8pt; color: #444; }
    @bottom-center { content: counter(page) " / " counter(pages); font-size: 9pt; } }
  @page plan { @top-right { content: "授業の進め方"; font-size: 8pt; color: #444; } }
  @page key { @top-right { content: "正答一覧"; font-size: 8pt; color: #444; } }
  @page sheet { @top-left { content: "「エイズと免疫」ワークシート"; font-size: 8pt; color: #444; } }
  @page notes { @top-right { content: "この教材の内容について"; font-size: 8pt; color: #444; } }
  @page frames { @top-right { content: "フレーム（画面と答え）"; font-size: 8pt; color: #444; } }
  @page diagrams { @top-right { content: "図"; font-size: 8pt; color: #444; } }
  @page closing { @top-right { content: "結果とおわりの画面"; font-size: 8pt; color: #444; } }
  #plan { page: plan; } #answer-key { page: key; } #worksheet { page: sheet; } #notes { page: notes; }
  #frames { page: frames; } #diagrams { page: diagrams; } #closing { page: closing; }
  body { max-width: none; padding: 0; font-size: 9pt; line-height: 1.45; }
  h1 { font-size: 17pt; margin: 0 0 .3em; }
  h2 { break-before: page; margin-top: 0; font-size: 13pt; }
  h3 { font-size: 10.5pt; margin: 0 0 .2em; }
  img.on-screen { display: none; }
  img.on-paper { display: block; }
  .title-page img.screen { width: 120mm; }
  section.frame { display: grid; grid-template-columns: 68mm 1fr; column-gap: 5mm; padding: 2mm 0 2.5mm;
    font-size: 8.5pt; line-height: 1.35; }
  section.frame > h3 { grid-column: 1 / -1; break-after: avoid; }
  .frame-picture, .frame-body > p, .frame-body > .lines { break-inside: avoid; }
  ol.choices li { display: inline-block; margin-right: 1.2em; }
  .frame-body { margin-top: 0; }
  .label { margin: .3em 0 .1em; }
  th, td { padding: .15em .35em; }
  td.numbers { width: 7em; white-space: normal; }
  td.verdict { width: 4.5em; }
  .retry, .diagram-after, .note, .quirk { margin: .3em 0; padding: .2em .5em; }
  section.diagram, section.closing { padding: 2mm 0; }
  section.diagram { break-before: page; border-top: none; }
  h2 + section.diagram { break-before: avoid; }
  section.diagram > header, section.closing, .strip figure, tr { break-inside: avoid; }
  section.diagram > header, p.label { break-after: avoid; }
  section.closing { display: grid; grid-template-columns: 68mm 1fr; column-gap: 5mm; break-inside: avoid; }
  section.closing > h3 { grid-column: 1 / -1; }
  img.screen { width: 100%; max-width: 100%; }
  .strip { grid-template-columns: 1fr 1fr 1fr 1fr; gap: 2mm; }
  .strip figcaption { font-size: 7.5pt; line-height: 1.3; }
  img.animation { display: none; }
  a { color: inherit; text-decoration: none; }
  th { background: none; }
  nav ul.frame-list { columns: 2; font-size: 8.5pt; line-height: 1.35; }
  table.answer-key { font-size: 7.5pt; line-height: 1.3; }
  table.answer-key th, table.answer-key td { padding: .1em .3em; }
  table.notes { font-size: 8pt; line-height: 1.35; }
  .worksheet { font-size: 8.5pt; line-height: 1.3; }
  .worksheet .questions { columns: 2; column-gap: 6mm; }
  .worksheet .question { margin: 0 0 1.6mm; }
  .worksheet .choices { display: inline; margin-left: .5em; }
  .worksheet .question p.answer { display: inline; margin-left: .8em; }
  .worksheet .name-room { margin: .2em 0 .4em; }
  .worksheet .write-room { height: 1.7em; }
  .screen-only { display: none; }
}
@media screen { .print-only { display: none; } }
)css";

struct HtmlPage {
  std::string html;
  void add(std::string_view text) { html += text; }
};


std::string diagramPlayedBy(const FrameScript& script, DiagramId id) {
  std::vector<int> intro;
  std::vector<int> wrong;
  for (const Frame& frame : script) {
    if (frame.pageDiagram == id) intro.push_back(frame.number);
    if (frame.wrongDiagram == id) wrong.push_back(frame.number);
  }
  std::string out;
  for (int number : intro) out += frameLink(number) + "の案内のあとに流れます。";
  if (!wrong.empty()) {
    out += "また、";
    for (std::size_t i = 0; i < wrong.size(); ++i) out += (i ? "、" : "") + frameLink(wrong[i]);
    out += "で間違えたときにも、問題がもう一度出される前に流れます。";
  }
  return out;
}

// The retry walk of a frame whose wrong answer shows another frame's screen.
std::string retryWords(const FrameScript& script, const Frame& frame) {
  if (frame.retryFrame == frame.number || frame.retryFrame == 0) {
    if (frame.wrongDiagram) {
      return "間違えたときは、キーを押すと図" + diagramLink(*frame.wrongDiagram) +
             "が流れ、それから同じ問題がもう一度出されます。";
    }
    return "間違えたときは、キーを押すと同じ問題がもう一度出されます。";
  }
  const auto target = findFrame(script, frame.retryFrame);
  const auto own = findFrame(script, frame.number);
  if (!target || !own) return {};
  const Frame& retry = script[*target];
  const std::string n = std::to_string(frame.number);
  const std::string r = std::to_string(retry.number);
  std::string out = "間違えたときは、";
  if (frame.wrongDiagram) out += "キーを押すと図" + diagramLink(*frame.wrongDiagram) + "が流れ、そのあと";
  out += frameLink(retry.number) +
                    (retry.kind == FrameKind::InfoPage ? "の説明のページ" : "の問題") + "が、フレーム番号" + n +
                    "のまま出されます（得点と回数はフレーム" + n + "に数えられます）。";
  std::vector<int> between;
  for (std::size_t p = *target + 1; p < *own; ++p) between.push_back(script[p].number);
  if (retry.wrongDiagram) {
    out += "その問題で間違えると、フレーム" + r + "と同じく図" + diagramLink(*retry.wrongDiagram) + "が流れます。";
  }
  if (retry.kind == FrameKind::InfoPage) {
    out += "キーを押すと、";
  } else {
    out += "そこで正解すると、";
  }
  if (between.empty()) {
    out += "フレーム" + n + "の問題にもう一度戻ります。";
  } else {
    out += "フレーム" + r + "の次から先へ進むので、";
    for (std::size_t i = 0; i < between.size(); ++i) out += (i ? "と" : "") + frameLink(between[i]);
    out += "がまだ正解されていなければもう一度出され、それからフレーム" + n + "に戻ります。";
  }
  return out;
}

// The position of a note in the table, 1 for the first: its row's id.
std::string noteId(const Note& note) {
  return "note-" + std::to_string(&note - lessonNotes().data() + 1);
}

std::string sourcesText(const Note& note) {
  std::string out;
  for (std::string_view name : note.sources) {
    if (!out.empty()) out += "、";
    const NoteSource* source = findNoteSource(name);
    out += source ? sourceLabel(*source) : std::string(name);
  }
  return out;
}

std::string quotesText(const Note& note) {
  std::string out;
  for (std::string_view quote : note.quotes) out += "「" + std::string(quote) + "」";
  return out;
}

// What the pupil sees beside this place's screens, with the teacher's text
// and the sources, each linked to its row of the notes table.
std::string notesFor(const NotePlace& place) {
  std::string out;
  for (const Note* note : notesAt(place)) {
    out += "<p class=\"note\"><a href=\"#" + noteId(*note) + "\">" + std::string(kNoteHeading) + "</a>：";
    if (!note->quotes.empty()) out += escape(quotesText(*note)) + "について、";
    out += escape(note->pupils);
    if (!note->teachers.empty()) out += "<span class=\"teachers\">教師向け：" + escape(note->teachers) + "</span>";
    out += "<span class=\"sources\">出典：" + escape(sourcesText(*note)) + "</span></p>\n";
  }
  return out;
}

void addFrame(HtmlPage& page, const FrameScript& script, const Frame& frame, const ScreenShot& shot) {
  const std::string n = std::to_string(frame.number);
  char file[32];
  std::snprintf(file, sizeof file, "screens/frame-%02d.png", frame.number);
  page.add("<section class=\"frame\" id=\"frame-" + n + "\">\n<h3>フレーム " + n + "　" +
           escape(frameTopic(frame.number)) + "<span class=\"kind\">" + std::string(kindName(frame.kind)) +
           "</span></h3>\n");
  page.add("<div class=\"frame-picture\">" + screenImage(file, shot) + "</div>\n<div class=\"frame-body\">\n");
  page.add("<p class=\"address\">このフレームから開くアドレス：<code>morvalix.html#frame=" + n + "</code></p>\n");
  const bool question = isQuestion(frame);
  page.add(std::string("<p class=\"label\">") + (question ? "問題" : "ページの文") + "</p>\n<div class=\"lines\">");
  for (const ScreenLine& line : frame.lines) page.add("<span class=\"line\">" + escape(line.text) + "</span>");
  page.add("</div>\n");
  if (!frame.choices.empty()) {
    page.add("<p class=\"label\">選択肢</p>\n<ol class=\"choices\">");
    for (const Choice& choice : frame.choices) page.add("<li class=\"line\">" + escape(choice.text) + "</li>");
    page.add("</ol>\n");
  }
  if (frame.keyPrompt) page.add("<p class=\"label\">キーの案内</p><span class=\"line\">" + escape(frame.keyPrompt->text) + "</span>\n");
  if (frame.repeatNote) {
    page.add("<p class=\"label\">画面のいちばん下に出る案内</p><span class=\"line\">" + escape(frame.repeatNote->text) +
             "</span>\n<p>このページの得点が入ると出ます。このあと、間違えた問題が、間違えた回数だけもう一度出されます。</p>\n");
  }
  if (question) {
    page.add("<p class=\"label\">答えと画面に出る文</p>\n<table class=\"answers\"><tr><th>入力する数</th><th>判定</th>"
             "<th>画面に出る文</th></tr>\n");
    for (const AnswerOutcome& outcome : answerOutcomes(frame)) {
      page.add(std::string("<tr class=\"") + (outcome.right ? "right" : "wrong") + "\"><td class=\"numbers\">" +
               escape(outcome.numbers) + "</td><td class=\"verdict\">" + (outcome.right ? "○ 正解" : "× 間違い") +
               "</td><td>" + textLines(outcome.lines) + "</td></tr>\n");
    }
    page.add("</table>\n");
    const std::string quirk = scoringQuirk(frame);
    if (!quirk.empty()) page.add("<p class=\"quirk\">" + quirk + "</p>\n");
    page.add("<p class=\"retry\">" + retryWords(script, frame) + "</p>\n");
  }
  if (frame.pageDiagram) {
    page.add("<p class=\"diagram-after\">キーを押すと、図" + diagramLink(*frame.pageDiagram) + "が流れます。</p>\n");
  }
  page.add(notesFor(atFrame(frame.number)));
  page.add("</div>\n</section>\n");
}


void addDiagram(HtmlPage& page, const FrameScript& script, const DiagramPart& part, int keyWaits, int pauses,
                double seconds) {
  const std::string name(diagramName(part.id));
  page.add("<section class=\"diagram\" id=\"diagram-" + name + "\">\n<header><h3>図「" +
           std::string(diagramTitle(part.id)) + "」</h3>\n<p>" + diagramPlayedBy(script, part.id) + "</p>\n");
  page.add("<img class=\"screen animation\" src=\"diagrams/" + part.files.gif + "\" width=\"1280\" height=\"800\" alt=\"図「" +
           std::string(diagramTitle(part.id)) + "」のアニメーション\">\n");
  page.add("<p class=\"facts\">アニメーション <a href=\"diagrams/" + part.files.gif + "\">diagrams/" + part.files.gif +
           "</a>（" + kilobytes(part.files.gifBytes) + "、" + std::to_string(part.files.gifFrames) +
           "枚、1回りおよそ" + std::to_string(static_cast<int>(seconds + 0.5)) +
           "秒）：スペースバーを一定の間隔で押したときの見え方です（キーを待つ画面は約1.2秒、Y を待つ画面は約3秒、"
           "途中の動きは実際の速さ）。この図では、キーを押して進む場面が" +
           std::to_string(keyWaits) + "回" +
           (pauses > 0 ? "あり、そのほかにキーを待たずに動く場面が" + std::to_string(pauses) + "回" : std::string()) +
           "あります。教室で図だけを映すには、ページを <code>morvalix.html#diagram=" + name +
           "</code> のアドレスで開きます。</p>\n</header>\n");
  page.add("<p class=\"label\">主な場面</p>\n<div class=\"strip\">\n");
  for (std::size_t i = 0; i < part.files.strip.size(); ++i) {
    const StripStep& step = part.files.strip[i];
    page.add("<figure>" +
             dualImage("diagrams/" + step.file, "step", "width=\"640\" height=\"400\"", escape(altText(step.text))) +
             "<figcaption>" + std::to_string(i + 1) + ". " + escape(step.caption) + "</figcaption></figure>\n");
  }
  page.add("</div>\n");
  page.add(notesFor(atDiagram(part.id)));
  page.add("</section>\n");
}

std::string screenTextBlock(const ScreenShot& shot) {
  std::string out;
  std::istringstream rows(shot.text);
  std::string row;
  std::vector<std::string> kept;
  while (std::getline(rows, row)) kept.push_back(row);
  while (!kept.empty() && kept.back().find_first_not_of(' ') == std::string::npos) kept.pop_back();
  while (!kept.empty() && kept.front().find_first_not_of(' ') == std::string::npos) kept.erase(kept.begin());
  for (const std::string& line : kept) out += escape(line) + "\n";
  return "<details class=\"screen-only\"><summary>画面の文字（コピー用）</summary><pre class=\"screen-text\">" + out +
         "</pre></details>\n";
}

struct Counts {
  int frames = 0, choice = 0, percent = 0, pages = 0, intros = 0;
};

Counts countFrames(const FrameScript& script) {
  Counts c;
  for (const Frame& frame : script) {
    ++c.frames;
    c.choice += frame.kind == FrameKind::ChoiceQuestion;
    c.percent += frame.kind == FrameKind::PercentQuestion;
    c.pages += frame.kind == FrameKind::InfoPage || frame.kind == FrameKind::ClosingPage;
    c.intros += frame.kind == FrameKind::DiagramIntro;
  }
  return c;
}

// --- the answer key -------------------------------------------------------------

// The number to type for the right answer: the right choice, or the lower
// bound of a percentage.
double rightNumber(const Frame& frame) {
  return frame.kind == FrameKind::PercentQuestion ? frame.lowerBound : frame.rightChoice;
}

std::string numberWords(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// The gist of the right feedback: its first sentence after "正解。", as the
// screen writes it.
std::string feedbackGist(const Frame& frame) {
  std::string all;
  for (std::string_view line : frame.rightFeedback) all += line;
  constexpr std::string_view kRight = "正解。";
  constexpr std::string_view kBlank = "　";
  while (all.compare(0, kBlank.size(), kBlank) == 0 || (!all.empty() && all[0] == ' ')) {
    all.erase(0, all[0] == ' ' ? 1 : kBlank.size());
  }
  if (all.compare(0, kRight.size(), kRight) == 0) all.erase(0, kRight.size());
  constexpr std::string_view kStop = "。";
  const auto stop = all.find(kStop);
  if (stop != std::string::npos) all.erase(stop + kStop.size());
  return all;
}

std::string noteMarks(int frame) {
  std::string out;
  for (const Note* note : notesAt(atFrame(frame))) {
    out += "<a href=\"#" + noteId(*note) + "\">注</a>";
  }
  return out;
}

std::string answerKey(const FrameScript& script) {
  std::string out = "<section id=\"answer-key\">\n<h2>正答一覧</h2>\n<p>問題のあるフレームのすべてです。正しい答えは、"
                    "入力すると正解になる数と、その選択肢です。「注」は、画面の外に今日の事実の注が出るフレームです。</p>\n"
                    "<table class=\"answer-key\"><tr><th>フレーム</th><th>内容</th><th>正しい答え</th>"
                    "<th>正解のときの画面（はじめの文）</th><th>注</th></tr>\n";
  for (const Frame& frame : script) {
    if (!isQuestion(frame)) continue;
    const std::string n = std::to_string(frame.number);
    std::string answer;
    if (frame.kind == FrameKind::ChoiceQuestion) {
      for (const Choice& choice : frame.choices) {
        if (choice.number == frame.rightChoice) answer = escape(choice.text);
      }
    } else {
      answer = escape(answerOutcomes(frame).front().numbers);
    }
    const std::string quirk = scoringQuirk(frame);
    if (!quirk.empty()) {
      answer += frame.kind == FrameKind::ChoiceQuestion ? "<br>（選択肢にない数も正解）" : "<br>（上限なし）";
    }
    out += "<tr id=\"key-" + n + "\" data-answer=\"" + numberWords(rightNumber(frame)) + "\"><td class=\"n\">" +
           frameLink(frame.number) + "</td><td>" + escape(frameTopic(frame.number)) + "</td><td>" + answer +
           "</td><td>" + escape(feedbackGist(frame)) + "</td><td class=\"mark\">" + noteMarks(frame.number) +
           "</td></tr>\n";
  }
  out += "</table>\n</section>\n";
  return out;
}

// --- the worksheet ----------------------------------------------------------------

// A question for the class to talk over, drawn from one note of today's
// facts: the note is found at its place by a word of its pupils' text, and
// "{quote}" stands for the screen text it answers, quoted as the screen has it.
struct Discussion {
  NotePlace place;
  std::string_view word;
  std::string_view question;
};

const std::vector<Discussion>& discussions() {
  static const std::vector<Discussion> list = {
      {atFrame(58), "U=U",
       "画面には「{quote}」とありました。今は、治療を続けている人について何がわかっているでしょう。"},
      {atFrame(59), "抗HIV薬", "1992年の画面には「{quote}」とありました。今の抗HIV薬で、感染した人の生活はどう変わったでしょう。"},
      {kLessonEnd, "相談マップ", "HIVの検査は、どこで、どのように受けられるでしょう。費用や名前のこと、結果がわかるまでの日数を調べてみよう。"},
      {kLessonEnd, "72時間", "心配な行為があったとき、すぐに医療機関に相談することが大切なのはなぜでしょう。"},
      {kLessonEnd, "差別", "HIVに感染している人が、学校や職場で差別されないために、私たちにできることは何でしょう。"},
  };
  return list;
}

const Note* discussionNote(const Discussion& item) {
  for (const Note* note : notesAt(item.place)) {
    if (note->pupils.find(item.word) != std::string_view::npos) return note;
  }
  return nullptr;
}

std::string worksheetSection(const FrameScript& script) {
  std::string out = "<section id=\"worksheet\" class=\"worksheet\">\n<h2>ワークシート「エイズと免疫」</h2>\n"
                    "<div class=\"name-room\"><span>年</span><span>組</span><span>番</span>"
                    "<span style=\"min-width:14em\">名前</span></div>\n"
                    "<p>画面の問題と同じです。答えの番号（数で答える問題は数）を書きましょう。</p>\n<div class=\"questions\">\n";
  int count = 0;
  for (const Frame& frame : script) {
    if (!isQuestion(frame)) continue;
    ++count;
    out += "<div class=\"question\" id=\"sheet-" + std::to_string(frame.number) + "\"><p><b>問" + std::to_string(count) +
           "</b>（フレーム" + std::to_string(frame.number) + "）";
    for (const ScreenLine& line : frame.lines) out += "<span class=\"line\">" + escape(line.text) + "</span>";
    out += "</p>";
    if (!frame.choices.empty()) {
      out += "<p class=\"choices\">";
      for (const Choice& choice : frame.choices) out += "<span>" + escape(choice.text) + "</span>";
      out += "</p>";
    }
    out += std::string("<p class=\"answer\">答え<span class=\"answer-room\"></span>") +
           (frame.kind == FrameKind::PercentQuestion ? "％" : "") + "</p></div>\n";
  }
  out += "</div>\n<h3>話し合ってみよう</h3>\n<p>画面の外に出た「" + std::string(kNoteHeading) +
         "」の注を読んで、考えてみましょう。</p>\n<ol class=\"discussion\">\n";
  for (const Discussion& item : discussions()) {
    const Note* note = discussionNote(item);
    std::string question(item.question);
    const auto mark = question.find("{quote}");
    if (mark != std::string::npos) {
      question.replace(mark, 7, note && !note->quotes.empty() ? std::string(note->quotes.front()) : std::string());
    }
    out += "<li data-note=\"" + (note ? noteId(*note) : std::string()) + "\"><p>" + escape(question) + "（" + escape(placeLabel(item.place)) + "の注から）</p>"
           "<div class=\"write-room\"></div><div class=\"write-room\"></div></li>\n";
  }
  out += "</ol>\n</section>\n";
  return out;
}

// --- the plan of the period ----------------------------------------------------

std::string planSection(const FrameScript& script, int keyPresses, int diagramKeys) {
  std::string out = "<section id=\"plan\">\n<h2>授業の進め方</h2>\n";
  out += "<h3>時間</h3>\n<p>すべての問題に一度で正解すると、キーを押す回数は" + std::to_string(keyPresses) + "回（うち図の中で" +
         std::to_string(diagramKeys) +
         "回）です。読む時間を含めて、1回目の通しは40〜50分（1時限）が目安です。"
         "間違えた問題は最後にもう一度出されるので、間違いが多いとその分だけ長くなります。</p>\n";
  out += "<h3>生徒への配り方</h3>\n<ul>\n"
         "<li>Google Classroom や Microsoft Teams の課題に、ページ <code>morvalix.html</code>（約420 KB の1ファイル）を添付します。"
         "生徒は開くだけで、インターネットなしで使えます。</li>\n"
         "<li>学校のウェブサーバーに <code>site/</code> フォルダーを置きます（HTTPS が必要です）。一度開けば、"
         "生徒の端末にアプリとして入れて、オフラインでも使えます。</li>\n"
         "<li>USBメモリや校内の共有フォルダーに <code>morvalix.html</code> を入れて、各PCのブラウザーで開きます。</li>\n"
         "</ul>\n";
  out += "<h3>教室で映す</h3>\n<p>ページのアドレスの後ろに指定をつけて開くと、図だけを映せます。キーを押すと進み、得点は数えません。</p>\n<ul>\n";
  for (const DiagramInfo& info : kDiagrams) {
    out += "<li>図「" + std::string(info.title) + "」：<code>morvalix.html#diagram=" + std::string(info.name) + "</code></li>\n";
  }
  out += "</ul>\n<p><code>&amp;instant</code> をつけると、待ち時間なしで進みます（例：<code>morvalix.html#diagram=hiv&amp;instant</code>）。"
         "フレームを番号で開くには <code>#frame=N</code> をつけます（例：<code>morvalix.html#frame=57</code>）。"
         "問題を一つ映して、クラス全体で考えることができます。各フレームの欄に、そのフレームのアドレスがあります。</p>\n";
  out += "<h3>結果を集める</h3>\n<p>最後の画面のあと（途中でもツールバーの「結果」から）、生徒のページに結果が出ます。"
         "生徒は名前・出席番号を書いて「結果をコピー」を押し、Google Classroom の課題や Google フォーム、"
         "Teams のチャットに貼り付けて提出します。貼り付けた文には、得点と結果コード（MVX1- で始まる1行）が入ります。"
         "集めた文や、フォームから書き出した CSV を同じフォルダーの <code>report.html</code> に貼るか読み込ませると、"
         "クラス全体でどの問題をどう間違えたかが一覧になります（<code>morvalix --class-report</code> でも作れます）。"
         "Moodle では、<code>morvalix-scorm12.zip</code> を SCORM パッケージとして登録すると、得点と答えが記録されます。</p>\n";
  out += "<h3>今日の事実の注</h3>\n<p>この教材の画面は1992年のままです。今の知識と違う画面では、画面の外に「" +
         std::string(kNoteHeading) + "」の注（全" + std::to_string(lessonNotes().size()) +
         "件）が出ます。授業の前に、この資料の「" + std::string(kNotesTitle) +
         "」で注と出典を読んでおいてください。正答一覧の「注」の印は、注が出るフレームです。</p>\n";
  out += "<h3>生徒が検査を受けられる場所と相談先</h3>\n<p>おわりの画面の注には、次のことが書いてあります。授業の最後に、生徒と確かめてください。</p>\n<ul>\n";
  for (const Note* note : notesAt(kLessonEnd)) {
    const std::string_view text = note->pupils;
    if (text.find("検査") != std::string_view::npos || text.find("相談") != std::string_view::npos) {
      out += "<li>" + escape(text) + "</li>\n";
    }
  }
  out += "</ul>\n";
  int questions = 0;
  for (const Frame& frame : script) questions += isQuestion(frame);
  out += "<h3>印刷するとき</h3>\n<p>この資料は A4 縦で印刷できます。紙では、画面は印刷用の淡い色で、文字は濃い色で出ます。"
         "ページ番号が下に入ります。<a href=\"#answer-key\">正答一覧</a>は" + std::to_string(questions) +
         "問の答えを2ページにまとめたもので、<a href=\"#worksheet\">ワークシート</a>は生徒に配るためのものです。"
         "ワークシートだけを印刷するには、同じフォルダーの <code>worksheet.html</code> を開いて印刷します。</p>\n";
  out += "</section>\n";
  return out;
}

std::string pageHead(std::string_view title) {
  return "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
         std::string(title) + "</title>\n<style>" + std::string(kStyle) + "</style>\n</head>\n<body>\n";
}

}  // namespace

std::string buildHandoutPage(const LessonPictures& pictures, const std::vector<DiagramPart>& diagrams) {
  const FrameScript& script = lessonFrameScript();
  const Counts counts = countFrames(script);
  int diagramKeys = 0;
  for (const DiagramPart& part : diagrams) diagramKeys += part.files.keyWaits;
  HtmlPage page;
  page.add(pageHead("「エイズと免疫」教師用資料 — MORVALIX"));

  // --- title page ---
  page.add("<header class=\"title-page\" id=\"top\">\n<h1>「エイズと免疫」教師用資料</h1>\n");
  page.add(screenImage("screens/title.png", pictures.title) + "\n");
  page.add(notesFor(kLessonStart) + notesFor(kTitleScreen));
  page.add("<p>高等学校保健体育のためのコンピュータ教材（1992年、NEC PC-9801用）を、当時の画面のまま再現したものです。"
           "前半（" + frameLink(script.front().number) + "〜" + frameLink(38) +
           "）で免疫のしくみ（白血球の種類と働き、免疫反応、免疫の記憶とワクチン、発熱、アレルギー、がん）を、"
           "後半（" + frameLink(40) + "〜" + frameLink(script.back().number) +
           "）でHIVとエイズ（病気の歴史と名前、ウイルス、うつる経路とうつらない経路、検査、感染した人の生活、日和見感染、"
           "発症までの経過）を学びます。</p>\n");
  page.add("<p>全部で" + std::to_string(counts.frames) + "のフレームがあります。問題が" +
           std::to_string(counts.choice + counts.percent) + "（番号を選ぶ問題" + std::to_string(counts.choice) +
           "、数で答える問題" + std::to_string(counts.percent) + "）、説明とまとめのページが" +
           std::to_string(counts.pages) + "、図の案内が" + std::to_string(counts.intros) +
           "で、図の案内のあとには4つの図が流れます。答えは半角の数字を入力して、リターンキーを押します。</p>\n");
  page.add("<p>得点：問題が最初に出されたときに正解すると" + std::to_string(kFirstTryBonus) +
           "点です。同じ問題が" + std::to_string(kPenaltyFromPresentation) + "回目に出されてからは、間違えるたびに" +
           std::to_string(kWrongPenalty) + "点引かれます（1回目と2回目の間違いでは引かれません）。最後のまとめのページでも" +
           std::to_string(kFirstTryBonus) + "点が入るので、最高点は" + std::to_string(kMaxScore) + "点、合格点は" +
           std::to_string(kPassMark) +
           "点です。間違えた問題は、最後まで進んだあとにもう一度出されます（2回目以降の通し）。正解の回数が間違いの回数を"
           "上回るまで、くり返し出されます。すべての問題が終わると、各フレームが何回出されたかと総得点、得点のお祝い、"
           "お別れの画面が出て終わります。</p>\n");
  page.add("<p class=\"screen-only\">この資料は A4 縦で印刷できます。紙では、アニメーションの代わりに主な場面の画像が入り、"
           "画面は印刷用の淡い色で出ます。</p>\n");
  page.add("</header>\n");

  // --- contents ---
  page.add("<nav id=\"contents\">\n<h2>目次</h2>\n<ul>\n<li><a href=\"#plan\">授業の進め方</a></li>\n"
           "<li><a href=\"#answer-key\">正答一覧</a></li>\n<li><a href=\"#worksheet\">ワークシート</a></li>\n"
           "<li><a href=\"#notes\">" + std::string(kNotesTitle) +
           "</a></li>\n<li><a href=\"#frames\">フレーム</a></li>\n<li><a href=\"#diagrams\">図</a></li>\n"
           "<li><a href=\"#closing\">結果とおわりの画面</a></li>\n</ul>\n<ul class=\"frame-list\">\n");
  for (const Frame& frame : script) {
    page.add("<li><a href=\"#frame-" + std::to_string(frame.number) + "\">フレーム" + std::to_string(frame.number) +
             "</a>　" + escape(frameTopic(frame.number)) + "（" + std::string(kindName(frame.kind)) + "）</li>\n");
  }
  page.add("</ul>\n<ul class=\"diagram-list\">\n");
  for (const DiagramPart& part : diagrams) {
    page.add("<li>図" + diagramLink(part.id) + "</li>\n");
  }
  page.add("</ul>\n</nav>\n");

  page.add(planSection(script, pictures.keyPresses, diagramKeys));
  page.add(answerKey(script));
  page.add(worksheetSection(script));

  // --- notes ---
  page.add("<section id=\"notes\">\n<h2>" + std::string(kNotesTitle) + "</h2>\n<p>" +
           std::string(kNotesDate) + "　記</p>\n");
  for (std::string_view paragraph : notesIntroduction()) page.add("<p>" + escape(paragraph) + "</p>\n");
  page.add("<table class=\"notes\"><tr><th>場所</th><th>画面の文</th><th>生徒に見せる注</th><th>教師向け</th>"
           "<th>出典</th></tr>\n");
  for (const Note& note : lessonNotes()) {
    page.add("<tr id=\"" + noteId(note) + "\"><td class=\"place\">");
    for (std::size_t k = 0; k < note.places.size(); ++k) {
      const NotePlace& place = note.places[k];
      const std::string label = escape(placeLabel(place));
      std::string target;
      if (place.spot == NoteSpot::Frame) target = "#frame-" + std::to_string(place.frame);
      if (place.spot == NoteSpot::Diagram) target = "#diagram-" + std::string(diagramName(place.diagram));
      if (place.spot == NoteSpot::Title) target = "#top";
      if (place.spot == NoteSpot::End) target = "#farewell";
      page.add(std::string(k ? "、" : "") + (target.empty() ? label : "<a href=\"" + target + "\">" + label + "</a>"));
    }
    page.add("</td><td class=\"quote\">" + escape(quotesText(note)) + "</td><td>" + escape(note.pupils) + "</td><td>" +
             escape(note.teachers) + "</td><td>" + escape(sourcesText(note)) + "</td></tr>\n");
  }
  page.add("</table>\n<h3>出典</h3>\n<ul class=\"sources\">\n");
  for (const NoteSource& source : noteSources()) {
    page.add("<li>" + escape(sourceLabel(source)) + "：" + escape(source.about) + "</li>\n");
  }
  page.add("</ul>\n</section>\n");

  // --- frames ---
  page.add("<section id=\"frames\">\n<h2>フレーム</h2>\n<p>各フレームの最初の画面と、その文です。問題のフレームには、"
           "入力する数ごとに画面に出る文と、間違えたあとの進み方を示します。画面は、すべての問題に一度で正解したときのものです。</p>\n");
  for (const Frame& frame : script) {
    const auto shot = pictures.frames.find(frame.number);
    addFrame(page, script, frame, shot == pictures.frames.end() ? ScreenShot{} : shot->second);
  }
  page.add("</section>\n");

  // --- diagrams ---
  page.add("<section id=\"diagrams\">\n<h2>図</h2>\n");
  for (std::size_t i = 0; i < diagrams.size(); ++i) {
    addDiagram(page, script, diagrams[i], diagrams[i].files.keyWaits, diagrams[i].files.pauses, diagrams[i].files.seconds);
  }
  page.add("</section>\n");

  // --- closing screens ---
  const int scattered = kMaxScore - (kPassMark - 1);
  page.add("<section id=\"closing\">\n<h2>結果とおわりの画面</h2>\n<p>すべての問題に一度で正解したときの画面です。</p>\n");
  page.add("<section class=\"closing\" id=\"results\"><h3>結果</h3>\n" + screenImage("screens/results.png", pictures.results) +
           "\n" + screenTextBlock(pictures.results) + "</section>\n");
  page.add("<section class=\"closing\" id=\"celebration\"><h3>お祝い</h3>\n" +
           screenImage("screens/celebration.png", pictures.celebration) + "\n<p>総得点が合格点の" +
           std::to_string(kPassMark) + "点以上のとき、画面のあちこちに総得点（たとえば「" + std::to_string(kMaxScore) +
           "点」）が出ます。出る数は、総得点から" + std::to_string(kPassMark - 1) + "を引いた数です（最高点の" +
           std::to_string(kMaxScore) + "点なら" + std::to_string(scattered) + "か所）。</p>\n</section>\n");
  page.add("<section class=\"closing\" id=\"farewell\"><h3>おわり</h3>\n" +
           screenImage("screens/farewell.png", pictures.farewell) + "\n" + screenTextBlock(pictures.farewell) +
           notesFor(kLessonEnd) + "</section>\n</section>\n");
  page.add("<p class=\"screen-only\"><a href=\"#top\">はじめに戻る</a></p>\n</body>\n</html>\n");
  return page.html;
}

std::string buildWorksheetPage() {
  return pageHead("「エイズと免疫」ワークシート — MORVALIX") + worksheetSection(lessonFrameScript()) + "</body>\n</html>\n";
}

}  // namespace morvalix
