#include "kit/handout_page.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <sstream>

#include "content/notes.h"
#include "kit/handout.h"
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

std::string screenImage(const std::string& file, const ScreenShot& shot, std::string_view cls = "screen") {
  return "<img class=\"" + std::string(cls) + "\" src=\"" + file + "\" width=\"1280\" height=\"800\" alt=\"" +
         escape(altText(shot.text)) + "\">";
}

std::string textLines(const FeedbackLines& lines) {
  std::string out;
  for (std::string_view line : lines) out += "<span class=\"line\">" + escape(line) + "</span>";
  return out;
}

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
.line { display: block; white-space: pre-wrap; }
.screen-text { font-family: "Noto Sans Mono CJK JP", "MS Gothic", "Osaka-Mono", monospace; white-space: pre;
  overflow-x: auto; border-left: 4px solid #888; padding: .3em .8em;
  margin: .8em 0; }
section.frame, section.diagram, section.closing { border-top: 1px solid #999; padding: 1.2em 0 1.6em; }
.kind { font-weight: normal; font-size: .8em; border: 1px solid #111; border-radius: 4px; padding: 0 .4em;
  margin-left: .6em; }
.frame-body { margin-top: .8em; }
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
.retry, .diagram-after, .note { margin: .6em 0; padding: .4em .8em; border: 1px dashed #555; }
.note::before { content: "注　"; font-weight: bold; }
nav ul.frame-list { columns: 4 14em; list-style: none; padding-left: 1.4em; }
nav li { break-inside: avoid; }
.strip { display: grid; grid-template-columns: repeat(auto-fill, minmax(620px, 1fr)); gap: 12px; margin: .8em 0; }
.strip figure { margin: 0; break-inside: avoid; }
.strip figcaption { font-size: .85em; white-space: pre-wrap; }
.facts { margin: .4em 0; }
.title-page p { max-width: 60em; }
code { font-family: "Noto Sans Mono CJK JP", monospace; background: #f2f2f2; padding: 0 .25em; }
@media print {
  @page { size: A4 portrait; margin: 14mm 13mm; }
  body { max-width: none; padding: 0; font-size: 10pt; line-height: 1.5; }
  h2 { break-before: page; margin-top: 0; }
  section.frame, section.diagram > header, section.closing, .strip figure, tr { break-inside: avoid; }
  section.diagram { break-before: page; border-top: none; }
  h2 + section.diagram { break-before: avoid; }
  section.diagram > header, p.label { break-after: avoid; }
  section.frame, section.closing { break-inside: avoid; page-break-inside: avoid; }
  img.screen { width: 100%; max-width: 100%; }
  .strip { grid-template-columns: 1fr 1fr; gap: 4mm; }
  img.animation { display: none; }
  a { color: inherit; text-decoration: none; }
  th { background: none; }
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
  page.add("<section class=\"frame\" id=\"frame-" + n + "\">\n<h3>フレーム " + n + "<span class=\"kind\">" +
           std::string(kindName(frame.kind)) + "</span></h3>\n");
  page.add("<p class=\"address\">このフレームから始めるアドレス：<code>morvalix.html#frame=" + n +
           "</code>（<code>morvalix --frame " + n + "</code>）</p>\n");
  page.add(screenImage(file, shot) + "\n<div class=\"frame-body\">\n");
  const bool question = frame.kind == FrameKind::ChoiceQuestion || frame.kind == FrameKind::PercentQuestion;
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
    page.add("<p class=\"label\">キーを押したあとの一行</p><span class=\"line\">" + escape(frame.repeatNote->text) +
             "</span>\n");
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
           "あります。<span class=\"screen-only\">教室で図だけを映すには <code>morvalix --diagram " + name +
           "</code> を使います。</span></p>\n<p class=\"address\">図だけを映すアドレス：<code>morvalix.html#diagram=" + name +
           "</code></p>\n</header>\n");
  page.add("<p class=\"label\">主な場面</p>\n<div class=\"strip\">\n");
  for (std::size_t i = 0; i < part.files.strip.size(); ++i) {
    const StripStep& step = part.files.strip[i];
    page.add("<figure><img class=\"step\" src=\"diagrams/" + step.file + "\" width=\"640\" height=\"400\" alt=\"" +
             escape(altText(step.text)) + "\"><figcaption>" + std::to_string(i + 1) + ". " + escape(step.caption) +
             "</figcaption></figure>\n");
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

}  // namespace

std::string buildHandoutPage(const LessonPictures& pictures, const std::vector<DiagramPart>& diagrams) {
  const FrameScript& script = lessonFrameScript();
  const Counts counts = countFrames(script);
  int diagramKeys = 0;
  for (const DiagramPart& part : diagrams) diagramKeys += part.files.keyWaits;
  HtmlPage page;
  page.add("<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<title>「エイズと免疫」教師用資料 — MORVALIX</title>\n<style>");
  page.add(kStyle);
  page.add("</style>\n</head>\n<body>\n");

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
           "で、図の案内のあとには4つの図が流れます。答えは半角の数字を入力してリターンキーを押します。</p>\n");
  page.add("<p>すべての問題に一度で正解した場合、キーを押す回数は" + std::to_string(pictures.keyPresses) + "回（うち図の中で" +
           std::to_string(diagramKeys) +
           "回）です。読む時間を含めて、1回目の通しはおよそ40〜50分（1時限）が目安です。"
           "間違えた問題があると、その分だけ長くなります。</p>\n");
  page.add("<p>得点：問題が最初に出されたときに正解すると" + std::to_string(kFirstTryBonus) +
           "点です。同じ問題の" + std::to_string(kPenaltyFromPresentation) + "回目の表示からは、間違えるたびに" +
           std::to_string(kWrongPenalty) + "点引かれます（1回目と2回目の間違いでは引かれません）。最後のまとめのページでも" +
           std::to_string(kFirstTryBonus) + "点が入るので、最高点は" + std::to_string(kMaxScore) + "点、合格点は" +
           std::to_string(kPassMark) +
           "点です。間違えた問題は、最後まで進んだあとの繰り返し（2回目以降の通し）で、正解が間違いの回数を上回るまで"
           "もう一度出されます。すべての問題が終わると、各フレームが何回出されたかと総得点、得点のお祝い、"
           "お別れの画面が出て終わります。</p>\n");
  page.add("<p class=\"screen-only\">この資料は印刷できます（A4縦）。印刷すると、アニメーションの代わりに主な場面の画像が入ります。</p>\n");
  page.add("</header>\n");

  // --- contents ---
  page.add("<nav id=\"contents\">\n<h2>目次</h2>\n<ul>\n<li><a href=\"#notes\">" + std::string(kNotesTitle) +
           "</a></li>\n<li><a href=\"#frames\">フレーム</a></li>\n<li><a href=\"#diagrams\">図</a></li>\n"
           "<li><a href=\"#closing\">結果とおわりの画面</a></li>\n</ul>\n<ul class=\"frame-list\">\n");
  for (const Frame& frame : script) {
    page.add("<li><a href=\"#frame-" + std::to_string(frame.number) +
             "\">フレーム" + std::to_string(frame.number) + "</a>　" + std::string(kindName(frame.kind)) + "</li>\n");
  }
  page.add("</ul>\n<ul class=\"diagram-list\">\n");
  for (const DiagramPart& part : diagrams) {
    page.add("<li>" + diagramLink(part.id) + "</li>\n");
  }
  page.add("</ul>\n</nav>\n");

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
           "入力する数ごとに画面に出る文と、間違えたあとの進み方を示します。画面はすべての問題に一度で正解したときのものです。</p>\n");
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
  page.add("<section id=\"closing\">\n<h2>結果とおわりの画面</h2>\n<p>すべての問題に一度で正解したときの画面です。</p>\n");
  page.add("<section class=\"closing\" id=\"results\"><h3>結果</h3>\n" + screenImage("screens/results.png", pictures.results) +
           "\n" + screenTextBlock(pictures.results) + "</section>\n");
  page.add("<section class=\"closing\" id=\"celebration\"><h3>お祝い</h3>\n<p>得点が" + std::to_string(kPassMark - 1) +
           "点を超えた分の回数だけ、得点が画面に散らばります。</p>\n" +
           screenImage("screens/celebration.png", pictures.celebration) + "\n</section>\n");
  page.add("<section class=\"closing\" id=\"farewell\"><h3>おわり</h3>\n" +
           screenImage("screens/farewell.png", pictures.farewell) + "\n" + screenTextBlock(pictures.farewell) +
           notesFor(kLessonEnd) + "</section>\n</section>\n");
  page.add("<p><a href=\"#top\">はじめに戻る</a></p>\n</body>\n</html>\n");
  return page.html;
}

}  // namespace morvalix
