// The text layer, the set-up, the keyboard and the random sequence of the
// Screen. The drawing operations are in display/graphics.cpp.

#include "display/screen.h"

#include <algorithm>

#include "display/line_item.h"
#include "display/text.h"

namespace morvalix {

namespace {

bool validColor(int color) { return color >= 0 && color < kColorCount; }

std::size_t cellIndex(int row, int column) {
  return static_cast<std::size_t>((row - 1) * kTextColumns + (column - 1));
}

}  // namespace

Screen::Screen(Host& host) : host_(host) {
  for (auto& page : pages_) page.assign(static_cast<std::size_t>(kPageWidth * kPageHeight), kBlack);
}

// --- set-up -------------------------------------------------------------------

void Screen::setTextWindow(int firstRow, int lastRow) {
  // A band outside rows 1-25, or upside down, is refused without effect.
  if (firstRow < 1 || lastRow > kTextRows || firstRow > lastRow) return;
  windowFirst_ = firstRow;
  windowLast_ = lastRow;
}

void Screen::setPages(int active, int display) {
  if ((active != 0 && active != 1) || (display != 0 && display != 1)) return;  // refused
  if (!modeSelected_) {
    // The first call selects the 640 x 400 mode, which clears both pages.
    modeSelected_ = true;
    for (auto& page : pages_) std::fill(page.begin(), page.end(), kBlack);
  }
  activePage_ = active;
  displayPage_ = display;
  markAll();
  touch();
}

void Screen::setColors(int foreground, std::optional<int> background) {
  if (!validColor(foreground) || (background && !validColor(*background))) return;  // refused
  textColor_ = foreground;
  if (background) {
    // Colour number 0 is shown in the background colour, so everything
    // already drawn in 0 changes with it at once.
    background_ = *background;
    markAll();
    touch();
  }
}

void Screen::clear() {
  cells_.fill(Cell{});
  auto& page = pages_[static_cast<std::size_t>(activePage_)];
  for (int py = viewY1_; py <= viewY2_; ++py) {
    auto row = page.begin() + py * kPageWidth;
    std::fill(row + viewX1_, row + viewX2_ + 1, kBlack);
  }
  cursorRow_ = 1;
  cursorColumn_ = 1;
  markAll();
  touch();
}

void Screen::setWindow(int x1, int y1, int x2, int y2) {
  // The logical window maps one logical unit to one pixel; a window of any
  // other size than 640 x 400 would need scaling, which the lesson never
  // asks for, and is refused.
  if (x2 - x1 != kPageWidth - 1 || y2 - y1 != kPageHeight - 1) return;
  logicalX1_ = x1;
  logicalY2_ = y2;
}

void Screen::setViewport(int x1, int y1, int x2, int y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  // A viewport reaching off the screen is refused.
  if (x1 < 0 || y1 < 0 || x2 >= kPageWidth || y2 >= kPageHeight) return;
  viewX1_ = x1;
  viewY1_ = y1;
  viewX2_ = x2;
  viewY2_ = y2;
}

// --- text -------------------------------------------------------------------

void Screen::locate(int row, int column) {
  if (row < 1 || row > kTextRows || column < 1 || column > kTextColumns) return;  // refused
  cursorRow_ = row;
  cursorColumn_ = column;
}

void Screen::writeCell(int row, int column, char32_t ch, Cell::Part part) {
  cells_[cellIndex(row, column)] = Cell{ch, static_cast<std::uint8_t>(textColor_), part};
  markCell(row, column);
}

void Screen::putChar(char32_t ch) {
  // Control characters are not text; the lesson prints none, and one that
  // reaches here is dropped rather than shown as a glyph.
  if (ch < 0x20 || ch == 0x7F) return;
  const int width = cellWidth(ch);
  if (cursorColumn_ > kTextColumns || (width == 2 && cursorColumn_ == kTextColumns)) {
    // The cell left over at the end of the row keeps what it held.
    newLine();
  }
  if (width == 1) {
    writeCell(cursorRow_, cursorColumn_, ch, Cell::Part::Single);
  } else {
    writeCell(cursorRow_, cursorColumn_, ch, Cell::Part::LeftHalf);
    writeCell(cursorRow_, cursorColumn_ + 1, ch, Cell::Part::RightHalf);
  }
  // The column may now be 81: the wrap happens only if another character
  // follows, so a row filled to column 80 and a line break move down once.
  cursorColumn_ += width;
}

void Screen::print(std::string_view text) {
  for (char32_t ch : toUtf32(text)) putChar(ch);
  touch();
}

void Screen::newLine() {
  cursorColumn_ = 1;
  if (cursorRow_ == windowLast_) {
    // Scroll the text window; the pages never move.
    for (int row = windowFirst_; row < windowLast_; ++row) {
      std::copy_n(cells_.begin() + static_cast<std::ptrdiff_t>(cellIndex(row + 1, 1)), kTextColumns,
                  cells_.begin() + static_cast<std::ptrdiff_t>(cellIndex(row, 1)));
    }
    std::fill_n(cells_.begin() + static_cast<std::ptrdiff_t>(cellIndex(windowLast_, 1)), kTextColumns, Cell{});
    markTextRows(windowFirst_, windowLast_);
    touch();
  } else if (cursorRow_ < kTextRows) {
    ++cursorRow_;
  }
}

void Screen::printLine(std::string_view text) {
  print(text);
  newLine();
}

void Screen::printAt(const ScreenLine& line) {
  locate(line.row, line.column);
  printLine(line.text);
}

void Screen::printNumber(long long number) {
  // A sign place (minus, or a blank), the digits, and one trailing blank.
  std::string text = number < 0 ? "-" : " ";
  unsigned long long magnitude = number < 0 ? 0ULL - static_cast<unsigned long long>(number)
                                            : static_cast<unsigned long long>(number);
  text += std::to_string(magnitude);
  text += ' ';
  print(text);
}

void Screen::printUsing(std::string_view format, long long number) {
  if (format != "###") return;  // the only field format the lesson uses
  std::string digits = std::to_string(number);
  if (digits.size() > 3) {
    // Too wide for the field: shown in full behind a "%", as the original's
    // BASIC marks an overflowing field.
    print("%" + digits);
    return;
  }
  print(std::string(3 - digits.size(), ' ') + digits);
}

std::string Screen::inputLine(std::string_view prompt) {
  for (;;) {
    print(prompt);
    print(kEntryMark);
    const std::u32string line = editLine();
    newLine();
    if (std::optional<std::u32string> item = readItem(line)) return toUtf8(*item);
    newLine();
    print("再入力してください");
    newLine();
  }
}

std::u32string Screen::editLine() {
  // The typed line stays on the row it starts on: keys that would run past
  // column 80 are ignored, so the line break after Return always moves down
  // exactly one row.
  const int roomCells = std::max(0, kTextColumns + 1 - cursorColumn_);
  std::u32string line;
  int usedCells = 0;
  for (;;) {
    const Key key = takeKey(WaitKind::Line);
    if (key == kReturnKey) return line;
    if (key == kBackspaceKey) {
      if (line.empty()) continue;
      const int width = cellWidth(line.back());
      line.pop_back();
      usedCells -= width;
      cursorColumn_ -= width;
      for (int k = 0; k < width; ++k) {
        cells_[cellIndex(cursorRow_, cursorColumn_ + k)] = Cell{};
        markCell(cursorRow_, cursorColumn_ + k);
      }
      touch();
      continue;
    }
    // Unknown control characters and keys that yield no character are ignored.
    if (!isPrintableKey(key)) continue;
    if (usedCells + cellWidth(key) > roomCells) continue;
    putChar(key);
    touch();
    line.push_back(key);
    usedCells += cellWidth(key);
  }
}

// --- keyboard -------------------------------------------------------------

Key Screen::takeKey(WaitKind kind) {
  if (keys_.empty()) host_.pumpKeys(keys_);
  while (keys_.empty()) host_.awaitKey(*this, keys_, kind);
  return *keys_.pop();
}

Key Screen::waitKey(WaitKind kind) {
  beginKeyWait();
  return takeKey(kind);
}

std::string Screen::pollKey() {
  host_.pumpKeys(keys_);
  if (auto key = keys_.pop()) return toUtf8(*key);
  return {};
}

void Screen::idleUntilKey(WaitKind kind) {
  host_.pumpKeys(keys_);
  while (keys_.empty()) host_.awaitKey(*this, keys_, kind);
}

void Screen::pause(int counts) {
  if (counts > 0) host_.pause(*this, counts);
}

// --- random sequence -------------------------------------------------------

double Screen::random() {
  randomState_ = (randomState_ * 16598013u + 12820163u) & 0xFFFFFFu;
  return static_cast<double>(randomState_) / 16777216.0;
}

// --- inspection ------------------------------------------------------------

const Cell& Screen::cell(int row, int column) const {
  static const Cell kOutside{};
  if (row < 1 || row > kTextRows || column < 1 || column > kTextColumns) return kOutside;
  return cells_[cellIndex(row, column)];
}

std::span<const Cell, kTextColumns> Screen::rowCells(int row) const {
  static const std::array<Cell, kTextColumns> kOutside{};
  if (row < 1 || row > kTextRows) return kOutside;
  return std::span<const Cell, kTextColumns>(&cells_[cellIndex(row, 1)], kTextColumns);
}

int Screen::pixel(int pageIndex, int x, int y) const {
  const int px = x - logicalX1_;
  const int py = logicalY2_ - y;
  if ((pageIndex != 0 && pageIndex != 1) || px < 0 || py < 0 || px >= kPageWidth || py >= kPageHeight) return -1;
  return pages_[static_cast<std::size_t>(pageIndex)][static_cast<std::size_t>(py * kPageWidth + px)];
}

void Screen::touch() {
  ++version_;
  if (markedTop_ <= markedBottom_ && markedLeft_ <= markedRight_) {
    for (int row = markedTop_ / kCellHeight; row <= markedBottom_ / kCellHeight; ++row) {
      for (int column = markedLeft_ / kCellWidth; column <= markedRight_ / kCellWidth; ++column)
        cellVersions_[static_cast<std::size_t>(row * kTextColumns + column)] = version_;
    }
  }
  markedLeft_ = kPageWidth;
  markedRight_ = -1;
  markedTop_ = kPageHeight;
  markedBottom_ = -1;
  host_.changed(*this);
}

Screen::ChangedArea Screen::changedSince(std::uint64_t version) const {
  ChangedArea area{kTextRows + 1, 0, kTextColumns + 1, 0};
  for (int row = 1; row <= kTextRows; ++row) {
    for (int column = 1; column <= kTextColumns; ++column) {
      if (cellVersions_[cellIndex(row, column)] <= version) continue;
      area.first = std::min(area.first, row);
      area.last = row;
      area.firstColumn = std::min(area.firstColumn, column);
      area.lastColumn = std::max(area.lastColumn, column);
    }
  }
  return area.empty() ? ChangedArea{} : area;
}

std::string textRow(const Screen& screen, int row) {
  std::string out;
  for (int column = 1; column <= kTextColumns; ++column) {
    const Cell& cell = screen.cell(row, column);
    switch (cell.part) {
      case Cell::Part::Empty:
        out += ' ';
        break;
      case Cell::Part::Single:
        out += toUtf8(cell.ch);
        break;
      case Cell::Part::LeftHalf: {
        const Cell& next = screen.cell(row, column + 1);
        if (column < kTextColumns && next.part == Cell::Part::RightHalf && next.ch == cell.ch) {
          out += toUtf8(cell.ch);
          ++column;
        } else {
          out += '?';
        }
        break;
      }
      case Cell::Part::RightHalf:
        out += '?';
        break;
    }
  }
  return out;
}

std::string colorRow(const Screen& screen, int row) {
  std::string out;
  for (int column = 1; column <= kTextColumns; ++column) {
    const Cell& cell = screen.cell(row, column);
    out += cell.part == Cell::Part::Empty ? '.' : static_cast<char>('0' + cell.color);
  }
  return out;
}

std::string textLayer(const Screen& screen) {
  std::array<std::string, kTextRows> rows;
  for (int row = 1; row <= kTextRows; ++row) rows[static_cast<std::size_t>(row - 1)] = textRow(screen, row);
  return textLayer(rows);
}

std::string textLayer(std::span<const std::string, kTextRows> rows) {
  std::string out;
  for (std::size_t row = 0; row < rows.size(); ++row) {
    // Without its trailing blanks (npos + 1 is 0: a blank row is empty).
    out.append(rows[row], 0, rows[row].find_last_not_of(' ') + 1);
    if (row + 1 < rows.size()) out += '\n';
  }
  return out;
}

}  // namespace morvalix
