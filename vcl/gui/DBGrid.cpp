/*
 * Shows a dataset's records in rows, one row per record buffer of the data link, under columns
 * that are TColumn items; when the user has set no columns, one column is built for each visible
 * field. Link notifications arrive through TGridDataLink and lead to grid methods that rebuild
 * columns, resize the link's buffer count, repaint rows or update the scroll bars. While rows are
 * held, those notifications are ignored and painting uses cell texts copied when the hold began.
 * GetMetrics and Spans work out the geometry again for each paint, hit test or scroll, from the
 * options, the client size, the font metrics and the horizontal offset leftOffset_. Keys, scroll
 * bars, the wheel and clicks move the dataset, and the link's scroll notification then repaints
 * the rows.
 */
#include "vcl/gui/DBGrid.h"

#include "vcl/gui/DataAware.h"
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <optional>

#include "vcl/gui/DeferredErase.h"
#include "vcl/gui/Form.h"
#include "vcl/gui/ScrollLoopEnd.h"
#include "vcl/rtl/CheckedInt.h"
#include "vcl/rtl/TextConv.h"
#include "vcl/rtl/UpdateScope.h"

namespace {

// Width of the indicator column in pixels; with column lines the data starts at 12.
constexpr Integer kIndicatorWidth = 11;
// Width of a column with no stored width whose field cannot be found, or that belongs to no grid.
constexpr Integer kDefaultColumnWidth = 64;
// A border at x = 100 can be grabbed anywhere from 98 to 102.
constexpr Integer kSizingReach = 2;      // pixels either side of a column border that start a drag
// The arrow keys under dgRowSelect also scroll by this amount, through a WM_HSCROLL message built
// in KeyDown.
constexpr Integer kHorizontalLine = 20;  // pixels one click on a horizontal scroll arrow moves

// Restores the data link's active record after rows were painted from their buffers.
class ActiveRecordScope {
 public:
  // The active record is saved at construction, so the scope must be created before the first
  // SetActiveRecord call.
  explicit ActiveRecordScope(TDataLink& link) : link_(link), saved_(link.ActiveRecord()) {}
  ~ActiveRecordScope() {
    try {
      // Exceptions are swallowed because an exception leaving a destructor while another is
      // unwinding calls std::terminate.
      link_.SetActiveRecord(saved_);
    } catch (...) {
    }
  }
  // A copy would restore the same record a second time.
  ActiveRecordScope(const ActiveRecordScope&) = delete;
  ActiveRecordScope& operator=(const ActiveRecordScope&) = delete;

 private:
  TDataLink& link_;
  int saved_;
};

// A memory bitmap the size of the client area: the grid is painted there and copied in one piece, so
// the screen never shows the background before the cells.
class OffscreenBuffer {
 public:
  // The DC and the bitmap are both made compatible with the target, so BitBlt can copy between
  // them. The bitmap is selected only when both were created, and old_ keeps the object it
  // replaced.
  OffscreenBuffer(HDC target, int width, int height)
      : dc_(CreateCompatibleDC(target)), bitmap_(CreateCompatibleBitmap(target, width, height)) {
    if (dc_ != nullptr && bitmap_ != nullptr) old_ = SelectObject(dc_, bitmap_);
  }
  // The original bitmap goes back into the DC first, because a GDI object must not be deleted
  // while it is still selected into a DC.
  ~OffscreenBuffer() {
    if (old_ != nullptr) SelectObject(dc_, old_);
    if (bitmap_ != nullptr) DeleteObject(bitmap_);
    if (dc_ != nullptr) DeleteDC(dc_);
  }
  OffscreenBuffer(const OffscreenBuffer&) = delete;
  OffscreenBuffer& operator=(const OffscreenBuffer&) = delete;
  // Valid only when the bitmap got selected; when it did not, Paint draws straight onto the
  // control's canvas.
  bool Valid() const { return old_ != nullptr; }
  HDC Dc() const { return dc_; }

 private:
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_ = nullptr;
};

// Keeps a canvas on a DC for a scope and takes it off again (its objects leave the DC).
class CanvasOnDc {
 public:
  // The destructor's SetHandle(nullptr) takes the canvas's font, brush and pen out of the DC
  // before that DC is deleted.
  CanvasOnDc(TCanvas& canvas, HDC dc) : canvas_(canvas) { canvas_.SetHandle(dc); }
  ~CanvasOnDc() { canvas_.SetHandle(nullptr); }
  CanvasOnDc(const CanvasOnDc&) = delete;
  CanvasOnDc& operator=(const CanvasOnDc&) = delete;

 private:
  TCanvas& canvas_;
};

// Measures without a TCanvas. The Windows-1250 text is converted to UTF-16 and measured with
// whatever font is currently selected into dc. ResetFontMetrics and DefaultColumnWidth use it on a
// screen DC.
Integer TextWidthOn(HDC dc, const AnsiString& text) {
  const WideString w = Cp1250ToUtf16(text);
  SIZE size{};
  GetTextExtentPoint32W(dc, reinterpret_cast<const wchar_t*>(w.c_str()), static_cast<int>(w.size()), &size);
  return size.cx;
}

void FillSolid(TCanvas& canvas, const TRect& r, TColor color) {
  // An empty rectangle returns before the brush is touched. Otherwise the brush is left solid in
  // the given color.
  if (r.IsEmpty()) return;
  canvas.Brush().SetStyle(bsSolid);
  canvas.Brush().SetColor(color);
  canvas.FillRect(r);
}

// Text in a cell, 2 pixels in from the side it is aligned to (3 from the right), over the brush.
void CellText(TCanvas& canvas, const TRect& r, const TRect& full, const AnsiString& text, TAlignment alignment) {
  // full is the column's whole span and r only its visible part, so text keeps its place in a
  // partly scrolled column while TextRect clips it. For full 100..164 and text 30 wide:
  // right-aligned x = 164 - 30 - 3 = 131, centred x = 100 + (64 - 30) / 2 = 117.
  Integer x = full.Left + 2;
  if (alignment != taLeftJustify) {
    const Integer width = canvas.TextWidth(text);
    x = alignment == taRightJustify ? full.Right - width - 3 : full.Left + (full.Width() - width) / 2;
  }
  canvas.TextRect(r, x, full.Top + 2, text);
}

}  // namespace

// ---- the geometry of one paint or hit test ----

struct TDBGrid::Metrics {
  Integer clientWidth = 0;
  Integer clientHeight = 0;
  Integer rowHeight = 0;
  Integer colLine = 0;        // width of a vertical grid line (0 without dgColLines)
  Integer rowLine = 0;        // height of a horizontal grid line
  Integer dataTop = 0;        // y of the first record row
  Integer dataLeft = 0;       // x of the first column when nothing is scrolled
  Integer indicatorWidth = 0; // 0 without dgIndicator

  // Each row takes its height plus one row line. With rowHeight 16, row lines and titles (dataTop
  // 17), row 2 starts at 17 + 2 * 17 = 51.
  Integer RowTop(int row) const { return dataTop + row * (rowHeight + rowLine); }
};

// Nothing is cached here apart from what DefaultRowHeight measures from the font on first use, so
// the result always follows the current options and client size.
TDBGrid::Metrics TDBGrid::GetMetrics() {
  Metrics m;
  const TRect client = ClientRect();
  m.clientWidth = client.Width();
  m.clientHeight = client.Height();
  m.rowHeight = DefaultRowHeight();
  m.colLine = options_.Contains(dgColLines) ? 1 : 0;
  m.rowLine = options_.Contains(dgRowLines) ? 1 : 0;
  // The title row takes one row height plus its line beneath.
  m.dataTop = options_.Contains(dgTitles) ? m.rowHeight + m.rowLine : 0;
  m.indicatorWidth = options_.Contains(dgIndicator) ? kIndicatorWidth : 0;
  // With the indicator and column lines: 11 + 1 = 12.
  m.dataLeft = m.indicatorWidth > 0 ? m.indicatorWidth + m.colLine : 0;
  return m;
}

// ---- TColumnTitle ----

AnsiString TColumnTitle::Caption() const {
  // The caption falls back from the stored text to the field's DisplayLabel, then to the field
  // name, so a title without a stored caption follows its field once the dataset is open.
  if (props_.captionStored) return props_.caption;
  if (TField* field = column_.Field()) return field->DisplayLabel();
  return column_.FieldName();
}

void TColumnTitle::SetCaption(const AnsiString& value) {
  // The early return applies only when a caption is already stored. Setting text equal to the
  // default still stores it, and the title stops following the field.
  if (props_.captionStored && value == props_.caption) return;
  props_.caption = value;
  props_.captionStored = true;
  column_.TitleChanged();
}

void TColumnTitle::RestoreDefaults() {
  // Clearing props_ clears the stored flags as well, so the caption and alignment fall back to
  // their defaults again.
  props_ = {};
  column_.TitleChanged();
}

void TColumnTitle::SetAlignment(TAlignment value) {
  if (value == props_.alignment) return;
  props_.alignment = value;
  column_.TitleChanged();
}

TPersistent* TColumnTitle::GetOwner() const { return &column_; }

void TColumnTitle::Assign(const TPersistent* source) {
  // When SourceToCopy yields nothing, this title is left unchanged.
  if (const TColumnTitle* other = SourceToCopy<TPersistent>(*this, source)) {
    props_ = other->props_;
    column_.TitleChanged();
  }
}

// ---- TColumn ----

TColumn::TColumn(TCollection* collection)
    : TCollectionItem(collection), title_(std::make_unique<TColumnTitle>(*this)) {}

TColumn::~TColumn() = default;

// Null when the column is not inside a TDBGridColumns, e.g. in a collection of another kind.
TDBGrid* TColumn::Grid() const {
  auto* columns = dynamic_cast<TDBGridColumns*>(Collection());
  return columns != nullptr ? &columns->Grid() : nullptr;
}

void TColumn::SetFieldName(const AnsiString& value) {
  if (value == props_.fieldName) return;
  props_.fieldName = value;
  // Changed ends in TDBGridColumns::Update, which makes the grid recheck its selection and scroll
  // bars and repaint.
  Changed(false);
}

TField* TColumn::Field() const {
  // Looked up on every use rather than kept: the dataset's fields die when it closes.
  TDBGrid* grid = Grid();
  // There is no field without a grid, without a field name, or while the link is inactive.
  if (grid == nullptr || props_.fieldName.empty() || !grid->DataLink().Active()) return nullptr;
  TDataSet* dataSet = grid->DataLink().DataSet();
  return dataSet != nullptr ? dataSet->FindField(props_.fieldName) : nullptr;
}

Integer TColumn::Width() const {
  // An unstored width follows the field (DefaultColumnWidth), so it changes whenever the dataset
  // or the font changes.
  if (props_.widthStored) return props_.width;
  TDBGrid* grid = Grid();
  return grid != nullptr ? grid->DefaultColumnWidth(*this) : kDefaultColumnWidth;
}

void TColumn::SetWidth(Integer value) {
  // Negative widths become 0. Setting a width always stores it, even when it equals the default.
  if (value < 0) value = 0;
  if (props_.widthStored && value == props_.width) return;
  props_.width = value;
  props_.widthStored = true;
  Changed(false);
}

TAlignment TColumn::Alignment() const {
  // Same fallback pattern as the width: the stored value first, then the field's alignment, then
  // left.
  if (props_.alignmentStored) return props_.alignment;
  if (TField* field = Field()) return field->Alignment();
  return taLeftJustify;
}

void TColumn::SetAlignment(TAlignment value) {
  if (props_.alignmentStored && value == props_.alignment) return;
  props_.alignment = value;
  props_.alignmentStored = true;
  Changed(false);
}

void TColumn::SetVisible(bool value) {
  if (value == props_.visible) return;
  props_.visible = value;
  Changed(false);
}

void TColumn::RestoreDefaults() {
  // Only the width, the alignment and the title revert; the field name and visibility stay.
  props_.widthStored = false;
  props_.alignmentStored = false;
  title_->RestoreDefaults();
  Changed(false);
}

AnsiString TColumn::DisplayName() const {
  // Columns without a field name show the collection item's default name.
  return props_.fieldName.empty() ? TCollectionItem::DisplayName() : props_.fieldName;
}

void TColumn::Assign(const TPersistent* source) {
  // Everything is copied, the field name and the stored flags included, and the title is copied
  // too.
  if (const TColumn* other = SourceToCopy<TCollectionItem>(*this, source)) {
    props_ = other->props_;
    title_->Assign(other->title_.get());
    Changed(false);
  }
}

// ---- TDBGridColumns ----

TDBGridColumns::TDBGridColumns(TDBGrid& grid) : TOwnedCollection(&grid, TCollectionItemClass::Of<TColumn>()), grid_(grid) {}

// The changed item is ignored: every column change leads to the same whole-grid update.
void TDBGridColumns::Update(TCollectionItem* /*item*/) { grid_.ColumnsChanged(); }

// ---- TGridDataLink ----

// Held rows follow nothing the link reports; letting them go takes the link's state as it is then.
void TGridDataLink::ActiveChanged() {
  if (!grid_.RowsHeld()) grid_.LinkActive(Active());
}
void TGridDataLink::DataSetChanged() {
  if (!grid_.RowsHeld()) grid_.DataChanged();
}
void TGridDataLink::DataSetScrolled(int distance) {
  if (!grid_.RowsHeld()) grid_.DataScrolled(distance);
}
void TGridDataLink::LayoutChanged() {
  if (!grid_.RowsHeld()) grid_.LayoutChanged();
}
void TGridDataLink::RecordChanged(TField* field) {
  if (!grid_.RowsHeld()) grid_.RecordChanged(field);
}
void TGridDataLink::EditingChanged() {
  if (!grid_.RowsHeld()) grid_.EditingChanged();
}

void TGridDataLink::FocusControl(TField** field) {
  // Clearing *field tells the caller that the grid took focus for that field; when no visible
  // column shows it, or the grid cannot take focus, the field is left for others.
  if (field != nullptr && *field != nullptr && grid_.FocusField(*field)) *field = nullptr;
}

// ---- TDBGrid: construction and properties ----

TDBGrid::TDBGrid(TComponent* owner)
    : TCustomControl(owner),
      link_(std::make_unique<TGridDataLink>(*this)),
      columns_(std::make_unique<TDBGridColumns>(*this)),
      options_{dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgCancelOnExit} {
  // csOpaque together with WM_ERASEBKGND returning 1 leaves the whole background to Paint.
  SetControlStyle(TControlStyle{csCaptureMouse, csOpaque, csDoubleClicks, csClickEvents});
  // Default bounds are 320 x 120.
  StoreBounds(0, 0, 320, 120);
  SetColor(clWindow);
  SetTabStop(true);
}

void TDBGrid::BeforeDestruction() {
  TCustomControl::BeforeDestruction();
  // The link goes quietly: nothing is repainted for a grid that is being freed.
  try {
    link_->SetDataSource(nullptr);
  } catch (...) {
  }
}

// The link is released in the body, which runs before any member is destroyed, so anything its
// destruction calls into still finds the grid's members alive.
TDBGrid::~TDBGrid() { link_.reset(); }

void TDBGrid::SetDataSource(TDataSource* value) { SetLinkDataSource(*this, *link_, value); }

void TDBGrid::Notification(TComponent* component, TOperation operation) {
  TCustomControl::Notification(component, operation);
  ForgetRemovedDataSource(link_.get(), component, operation);
}

void TDBGrid::SetOptions(TDBGridOptions value) {
  if (value == options_) return;
  // Only the title row and the row lines change how many rows fit. Column lines and the indicator
  // change only horizontal extents, which the scroll bars cover.
  const bool layout = value.Contains(dgTitles) != options_.Contains(dgTitles) ||
                      value.Contains(dgRowLines) != options_.Contains(dgRowLines);
  options_ = value;
  if (layout) UpdateRowCount();
  UpdateScrollBars();
  Invalidate();
}

void TDBGrid::SetBorderStyle(TBorderStyle value) {
  // Any style other than bsNone is treated as bsSingle.
  if (value != bsNone) value = bsSingle;
  if (value == borderStyle_) return;
  borderStyle_ = value;
  // The client edge is a creation style, so the window is made again; the thinner or thicker frame
  // changes how many rows fit.
  RecreateWnd();
  UpdateRowCount();
}

void TDBGrid::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  // The vertical bar is always there. The horizontal one is shown and hidden by
  // UpdateHorizontalScrollBar.
  params.Style |= WS_VSCROLL;
  if (borderStyle_ == bsSingle) params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TDBGrid::AfterCreateWnd() {
  TCustomControl::AfterCreateWnd();
  // UpdateScrollBars does nothing without a window, so the bars are set once the window exists.
  UpdateScrollBars();
}

void TDBGrid::Loaded() {
  TCustomControl::Loaded();
  // UpdateRowCount skips itself while loading, so the count is set here once the properties are
  // in.
  UpdateRowCount();
  UpdateScrollBars();
}

void TDBGrid::Resize() {
  TCustomControl::Resize();
  // Sized in a layout that leaves the frames to one painting afterwards: that painting is due.
  if (TDeferredErase::Active()) frameDue_ = true;
  UpdateRowCount();
  UpdateScrollBars();
}

// ---- columns ----

std::vector<TColumn*> TDBGrid::VisibleColumns() const {
  // Hidden columns are skipped. selectedIndex_, the spans, SizingColumnAt and the held cells all
  // count positions in this list, not in the collection.
  std::vector<TColumn*> list;
  for (int i = 0; i < columns_->Count(); ++i)
    if (TColumn* column = columns_->Items(i); column->Visible()) list.push_back(column);
  return list;
}

TColumn* TDBGrid::SelectedColumn() const {
  const std::vector<TColumn*> columns = VisibleColumns();
  // -1 and any index beyond the visible columns give null.
  if (selectedIndex_ < 0 || selectedIndex_ >= static_cast<int>(columns.size())) return nullptr;
  return columns[static_cast<std::size_t>(selectedIndex_)];
}

TField* TDBGrid::SelectedField() const {
  TColumn* column = SelectedColumn();
  return column != nullptr ? column->Field() : nullptr;
}

void TDBGrid::SetSelectedIndex(int value) {
  const int count = static_cast<int>(VisibleColumns().size());
  // With 3 visible columns, 5 becomes 2 and -4 becomes 0. With none, the selection is -1.
  value = count == 0 ? -1 : std::clamp(value, 0, count - 1);
  if (value == selectedIndex_) return;
  selectedIndex_ = value;
  if (value >= 0) MakeColumnVisible(value);
  Invalidate();
}

void TDBGrid::UpdateDefaultColumns() {
  // Columns set by the user are kept. An empty collection is filled even when defaultColumns_ is
  // false.
  if (!defaultColumns_ && columns_->Count() > 0) return;
  // While this flag is set, ColumnsChanged does not mark the columns as user-made. It is cleared
  // on the error path before the exception goes on.
  buildingColumns_ = true;
  try {
    WhileUpdating(*columns_, [&] {
      columns_->Clear();
      if (link_->Active()) {
        for (TField* field : link_->DataSet()->Fields())
          if (field->Visible()) columns_->Add()->SetFieldName(field->FieldName());
      }
    });
  } catch (...) {
    buildingColumns_ = false;
    throw;
  }
  buildingColumns_ = false;
  // An inactive link leaves the columns empty but still default, so the next time the dataset
  // opens they are built again.
  defaultColumns_ = true;
}

void TDBGrid::ColumnsChanged() {
  // A change made anywhere other than UpdateDefaultColumns turns the columns into user columns,
  // which layout changes then keep.
  if (!buildingColumns_) defaultColumns_ = false;
  if (ComponentState().Contains(csDestroying)) return;
  const int count = static_cast<int>(VisibleColumns().size());
  // Only clamps the selection; unlike SetSelectedIndex it does not scroll the column into view.
  selectedIndex_ = count == 0 ? -1 : std::clamp(selectedIndex_, 0, count - 1);
  UpdateScrollBars();
  Invalidate();
}

Integer TDBGrid::DefaultColumnWidth(const TColumn& column) {
  TField* field = column.Field();
  if (field == nullptr) return kDefaultColumnWidth;
  // digitWidth_ 0 means the font has not been measured yet, because ResetFontMetrics never stores
  // less than 1.
  if (digitWidth_ == 0) ResetFontMetrics();
  // DisplayWidth 10 with digits 7 pixels wide gives 10 * 7 + 4 = 74.
  Integer width = CheckedAdd(CheckedMul<Integer>(field->DisplayWidth(), digitWidth_), 4);
  if (options_.Contains(dgTitles)) {
    // With titles the caption may widen the column: a caption 90 pixels wide gives at least 94. It
    // is measured on a screen DC with the grid's font selected.
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, Font().Handle());
    width = std::max(width, TextWidthOn(dc, column.Title().Caption()) + 4);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
  }
  return width;
}

// ---- metrics and rows ----

void TDBGrid::ResetFontMetrics() {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, Font().Handle());
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  // A font 13 pixels high gives rows 16 pixels high.
  rowHeight_ = tm.tmHeight + 3;
  digitWidth_ = std::max<Integer>(TextWidthOn(dc, "0"), 1);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
}

Integer TDBGrid::DefaultRowHeight() {
  // The value stays cached until CM_FONTCHANGED measures the font again.
  if (rowHeight_ == 0) ResetFontMetrics();
  return rowHeight_;
}

int TDBGrid::VisibleRowCount() {
  const Metrics m = GetMetrics();
  const Integer available = m.clientHeight - m.dataTop;
  // The last row needs no line below it, hence the + rowLine. Client height 120 with titles
  // (dataTop 17), 16-pixel rows and lines: (103 + 1) / 17 = 6 rows. At least 1 is returned even
  // when nothing fits.
  const Integer rows = (available + m.rowLine) / (m.rowHeight + m.rowLine);
  return std::max<Integer>(rows, 1);
}

void TDBGrid::UpdateRowCount() {
  const TComponentState state = ComponentState();
  // Loaded and destruction cover these states, so nothing is resized halfway.
  if (state.Contains(csLoading) || state.Contains(csDestroying)) return;
  const int rows = VisibleRowCount();
  // One link buffer per visible row. Painting and holding walk the rows by setting the link's
  // active record to 0..count-1.
  if (link_->BufferCount() != rows) link_->SetBufferCount(rows);
  Invalidate();
}

std::vector<TDBGrid::Span> TDBGrid::Spans(const Metrics& m, const std::vector<TColumn*>& columns) const {
  std::vector<Span> spans;
  spans.reserve(columns.size());
  // Spans are in client coordinates after scrolling, so they may start left of the data area or
  // even below 0; callers clip them. With dataLeft 12, offset 30, two columns of 64 and column
  // lines: -18..46 and 47..111.
  Integer left = m.dataLeft - leftOffset_;
  for (TColumn* column : columns) {
    const Integer right = CheckedAdd(left, column->Width());
    spans.push_back({left, right});
    left = CheckedAdd(right, m.colLine);
  }
  return spans;
}

TRect TDBGrid::CellRect(int column, int row) {
  const Metrics m = GetMetrics();
  TRect r;
  // Row -1 is the title row and 0..VisibleRowCount-1 the record rows. Column -1 is the indicator.
  // Any other index, or a cell scrolled wholly out of view, gives an empty rectangle.
  if (row == -1) {
    if (!options_.Contains(dgTitles)) return {};
    r.Top = 0;
  } else if (row >= 0 && row < VisibleRowCount()) {
    r.Top = m.RowTop(row);
  } else {
    return {};
  }
  r.Bottom = std::min(r.Top + m.rowHeight, m.clientHeight);
  if (column == -1) {
    r.Left = 0;
    r.Right = m.indicatorWidth;
  } else {
    const std::vector<Span> spans = Spans(m, VisibleColumns());
    if (column < 0 || column >= static_cast<int>(spans.size())) return {};
    r.Left = std::max(spans[static_cast<std::size_t>(column)].left, m.dataLeft);
    r.Right = std::min(spans[static_cast<std::size_t>(column)].right, m.clientWidth);
  }
  if (r.IsEmpty()) return {};
  return r;
}

int TDBGrid::RowAt(const Metrics& m, Integer y) {
  // -1 is the title row and -2 is outside any row. A y on a row line counts as the row above it:
  // with dataTop 17 and a step of 17, y = 50 gives row (50 - 17) / 17 = 1.
  if (options_.Contains(dgTitles) && y >= 0 && y < m.rowHeight) return -1;
  if (y < m.dataTop || y >= m.clientHeight) return -2;
  const int row = (y - m.dataTop) / (m.rowHeight + m.rowLine);
  return row < VisibleRowCount() ? row : -2;
}

int TDBGrid::ColumnAt(const Metrics& m, const std::vector<Span>& spans, Integer x) const {
  if (x < 0 || x >= m.clientWidth) return -2;
  // The indicator gives -1 only when it is shown. Column i owns its pixels plus the line that
  // follows it.
  if (x < m.dataLeft) return m.indicatorWidth > 0 ? -1 : -2;
  for (std::size_t i = 0; i < spans.size(); ++i)
    if (x >= spans[i].left && x < spans[i].right + m.colLine) return static_cast<int>(i);
  return -2;
}

void TDBGrid::InvalidateRow(int row) {
  if (!HandleAllocated() || row < 0) return;
  const Metrics m = GetMetrics();
  // The row is invalidated together with its line below, across the whole client width, without
  // erasing, since Paint covers everything. Negative rows, such as paintedActiveRow_ -1, are
  // ignored at the top.
  const RECT r{0, m.RowTop(row), m.clientWidth, m.RowTop(row) + m.rowHeight + m.rowLine};
  InvalidateRect(Handle(), &r, FALSE);
}

int TDBGrid::SizingColumnAt(Integer x, Integer y) {
  // Borders can be dragged only on the title row, and only with dgColumnResize. -1 means no
  // border.
  if (!options_.Contains(dgColumnResize) || !options_.Contains(dgTitles)) return -1;
  const Metrics m = GetMetrics();
  if (y < 0 || y >= m.rowHeight) return -1;
  const std::vector<Span> spans = Spans(m, VisibleColumns());
  int best = -1;
  // Starting one past the reach means only borders within kSizingReach pixels qualify. Borders
  // scrolled under the indicator are skipped by the test below.
  Int64 bestDistance = kSizingReach + 1;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    const Int64 distance = std::abs(static_cast<Int64>(x) - spans[i].right);
    // The nearest border wins; of a narrow column's two borders the later one, so it can grow again.
    if (spans[i].right >= m.dataLeft && distance <= bestDistance) {
      best = static_cast<int>(i);
      bestDistance = distance;
    }
  }
  return best;
}

// ---- scroll bars ----

// In a layout whose frames are painted afterwards (TDeferredErase), the bars of a grid whose frame is
// due to be painted (its size changed there) are left to that painting; otherwise, and outside such a
// layout, they are drawn at once.
BOOL TDBGrid::BarsDrawnNow() const { return frameDue_ && TDeferredErase::Active() ? FALSE : TRUE; }

void TDBGrid::UpdateScrollBars() {
  // Showing or hiding a bar changes the client area, which can run Resize and come back here; the
  // flag stops that nested pass.
  if (!HandleAllocated() || updatingScrollBars_ || ComponentState().Contains(csDestroying)) return;
  updatingScrollBars_ = true;
  try {
    // The horizontal bar goes first because showing or hiding it changes the client height, which
    // VisibleRowCount in the vertical update depends on.
    UpdateHorizontalScrollBar();
    UpdateVerticalScrollBar();
  } catch (...) {
    updatingScrollBars_ = false;
    throw;
  }
  updatingScrollBars_ = false;
}

void TDBGrid::UpdateVerticalScrollBar() {
  // Held rows keep the bar where it stood for them.
  if (held_ != nullptr) return;
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  si.fMask = SIF_POS;
  // The current position is read first, so the insert case below can keep it by leaving nPos
  // alone.
  GetScrollInfo(Handle(), SB_VERT, &si);
  // SIF_DISABLENOSCROLL keeps the bar visible but disabled when its range cannot scroll, e.g. for
  // an empty or closed dataset.
  si.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
  TDataSet* dataSet = Browsing() ? link_->DataSet() : nullptr;
  if (dataSet == nullptr || dataSet->IsEmpty()) {
    si.nMin = si.nMax = si.nPos = 0;
    si.nPage = 0;
  } else if (const Integer count = dataSet->IsSequenced() ? dataSet->RecordCount() : -1; count >= 0) {
    // The thumb stands at the current record's number; the page is one screen of rows, so that the
    // thumb reaches the end of the bar when the last record is current.
    const int rows = VisibleRowCount();
    si.nMin = 1;
    si.nPage = static_cast<UINT>(rows);
    // 100 records in 6 rows: range 1..105, page 6, so the largest position, 105 - 6 + 1 = 100, is
    // reached on the last record. The range is capped at INT_MAX.
    si.nMax = static_cast<int>(std::min<Int64>(static_cast<Int64>(count) + rows - 1, INT_MAX));
    // A record being inserted has no number yet: the thumb stays where it was.
    if (const Integer recNo = dataSet->RecNo(); recNo > 0) si.nPos = recNo;
  } else {
    // Without record numbers the bar has five positions: 0 at the start, 4 at the end, 2 anywhere
    // between. ScrollTo maps them back to First, page up, page down and Last.
    si.nMin = 0;
    si.nMax = 4;
    si.nPage = 0;
    si.nPos = dataSet->Bof() ? 0 : dataSet->Eof() ? 4 : 2;
  }
  SetScrollInfo(Handle(), SB_VERT, &si, BarsDrawnNow());
}

void TDBGrid::UpdateHorizontalScrollBar() {
  const Metrics m = GetMetrics();
  Integer total = 0;
  // Each column counts with the line after it. Two columns of 64 with lines make 130.
  for (TColumn* column : VisibleColumns()) total = CheckedAdd(total, CheckedAdd(column->Width(), m.colLine));
  const Integer available = m.clientWidth - m.dataLeft;
  const bool needed = available > 0 && total > available;
  // The offset is clamped to 0..total-available: a total of 260 with 200 available allows 0..60.
  // Without the bar it returns to 0.
  leftOffset_ = needed ? std::clamp<Integer>(leftOffset_, 0, total - available) : 0;
  // The window style says whether the bar is shown; ShowScrollBar is called only when that has to
  // change.
  const bool shown = (GetWindowLongPtrW(Handle(), GWL_STYLE) & WS_HSCROLL) != 0;
  if (needed != shown) ShowScrollBar(Handle(), SB_HORZ, needed ? TRUE : FALSE);
  if (needed) {
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    // With the page equal to the available width, the bar's largest position equals total -
    // available, the same limit as the clamp above.
    si.nMax = total - 1;
    si.nPage = static_cast<UINT>(available);
    si.nPos = leftOffset_;
    SetScrollInfo(Handle(), SB_HORZ, &si, BarsDrawnNow());
  }
}

void TDBGrid::MakeColumnVisible(int index) {
  const std::vector<TColumn*> columns = VisibleColumns();
  if (index < 0 || index >= static_cast<int>(columns.size())) return;
  const Metrics m = GetMetrics();
  const Span span = Spans(m, columns)[static_cast<std::size_t>(index)];
  // In unscrolled coordinates, relative to the start of the columns.
  const Integer left = span.left + leftOffset_ - m.dataLeft;
  const Integer right = span.right + leftOffset_ - m.dataLeft;
  const Integer available = m.clientWidth - m.dataLeft;
  Integer offset = leftOffset_;
  if (left < offset) {
    offset = left;
  } else if (right > offset + available) {
    offset = std::min(left, right - available);
  }
  if (offset == leftOffset_) return;
  leftOffset_ = offset;
  UpdateScrollBars();
  Invalidate();
}

// ---- what the link reports ----

void TDBGrid::LinkActive(bool /*active*/) {
  if (ComponentState().Contains(csDestroying)) return;
  // Part-notches left over from the previous dataset would otherwise move the new one.
  wheelDelta_ = 0;
  LayoutChanged();
}

void TDBGrid::LayoutChanged() {
  if (ComponentState().Contains(csDestroying)) return;
  // Columns are rebuilt first, because the selection clamp and the scroll bars below depend on
  // them.
  UpdateDefaultColumns();
  const int count = static_cast<int>(VisibleColumns().size());
  selectedIndex_ = count == 0 ? -1 : std::clamp(selectedIndex_, 0, count - 1);
  UpdateRowCount();
  UpdateScrollBars();
  Invalidate();
}

void TDBGrid::DataChanged() {
  if (ComponentState().Contains(csDestroying)) return;
  Invalidate();
  // Inside UpdateScrollBars the vertical bar is about to be set anyway, so it is skipped here.
  if (HandleAllocated() && !updatingScrollBars_) UpdateVerticalScrollBar();
}

void TDBGrid::DataScrolled(int distance) {
  if (ComponentState().Contains(csDestroying)) return;
  // A nonzero distance means the rows now show other records, and a negative paintedActiveRow_
  // means no row has been painted as current yet; both need the full repaint.
  if (distance != 0 || paintedActiveRow_ < 0) {
    DataChanged();
    return;
  }
  // The same records in the same rows: the highlight moves from the row last painted as current
  // (an earlier move not painted yet left its rows to repaint already) to the new one.
  const int active = link_->ActiveRecord();
  if (active != paintedActiveRow_) {
    InvalidateRow(paintedActiveRow_);
    InvalidateRow(active);
  }
  if (HandleAllocated() && !updatingScrollBars_) UpdateVerticalScrollBar();
}

void TDBGrid::RecordChanged(TField* /*field*/) {
  if (ComponentState().Contains(csDestroying)) return;
  // Only the current record's row is repainted; EditingChanged does the same because the
  // indicator's glyph shows the edit state.
  InvalidateRow(link_->ActiveRecord());
}

void TDBGrid::EditingChanged() {
  if (ComponentState().Contains(csDestroying)) return;
  InvalidateRow(link_->ActiveRecord());
}

bool TDBGrid::FocusField(TField* field) {
  const std::vector<TColumn*> columns = VisibleColumns();
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns[i]->Field() != field) continue;
    // A matching column in a grid that cannot take focus returns false, so the link's caller keeps
    // the field.
    if (!CanFocus()) return false;
    SetFocus();
    SetSelectedIndex(static_cast<int>(i));
    return true;
  }
  return false;
}

// ---- navigation ----

bool TDBGrid::Browsing() const { return held_ == nullptr && link_->Active() && link_->DataSet() != nullptr; }

void TDBGrid::SetRowsHeld(bool held) {
  // Asking for the state the grid is already in does nothing.
  if (held == (held_ != nullptr)) return;
  if (!held) {
    // Released rows catch up through LayoutChanged with everything the link reported meanwhile.
    held_.reset();
    wheelDelta_ = 0;
    LayoutChanged();
    return;
  }
  auto rows = std::make_unique<HeldRows>();
  if (Browsing()) {
    const std::vector<TColumn*> columns = VisibleColumns();
    // Only rows that are both buffered and visible are copied. The current row is noted before the
    // loop moves the active record, and the scope restores it afterwards.
    const int count = std::min(link_->RecordCount(), VisibleRowCount());
    rows->current = link_->ActiveRecord();
    ActiveRecordScope restore(*link_);
    for (int row = 0; row < count; ++row) {
      link_->SetActiveRecord(row);
      std::vector<AnsiString>& cells = rows->cells.emplace_back();
      for (TColumn* column : columns) {
        TField* field = column->Field();
        // A column without a field holds an empty text, so each held row has one text per visible
        // column at the time of holding.
        cells.push_back(field != nullptr ? field->DisplayText() : AnsiString());
      }
    }
  }
  held_ = std::move(rows);
  // A column drag in progress ends when the rows are held.
  sizingColumn_ = -1;
  Invalidate();
}

void TDBGrid::MoveBy(int distance) {
  // Ignored while rows are held or no dataset is open.
  if (Browsing()) link_->DataSet()->MoveBy(distance);
}

void TDBGrid::Tab(bool goForward) {
  const int count = static_cast<int>(VisibleColumns().size());
  // Tab steps from cell to cell only when cells can be selected: not under dgRowSelect and not
  // without columns.
  const bool cells = !options_.Contains(dgRowSelect) && count > 0;
  if (cells && goForward && selectedIndex_ < count - 1) {
    SetSelectedIndex(selectedIndex_ + 1);
    return;
  }
  if (cells && !goForward && selectedIndex_ > 0) {
    SetSelectedIndex(selectedIndex_ - 1);
    return;
  }
  // MoveBy returning 0 means the dataset could not move, at its first or last record, so the focus
  // leaves the grid instead.
  if (Browsing() && !link_->DataSet()->IsEmpty() && link_->DataSet()->MoveBy(goForward ? 1 : -1) != 0) {
    // The new record is entered at its first cell going forward, at its last going back.
    if (cells) SetSelectedIndex(goForward ? 0 : count - 1);
    return;
  }
  // Past the last cell of the last record (or before the first): the focus goes on, so that Tab never
  // traps the user in the grid.
  if (TCustomForm* form = GetParentForm(this)) form->SelectNext(this, goForward, true);
}

void TDBGrid::KeyDown(Word& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  // A key set to 0 by the base class or an OnKeyDown handler is not handled again.
  if (key == 0) return;
  const bool ctrl = shift.Contains(ssCtrl);
  const bool rowSelect = options_.Contains(dgRowSelect);
  const int count = static_cast<int>(VisibleColumns().size());
  switch (key) {
    case VK_UP: MoveBy(-1); break;
    case VK_DOWN: MoveBy(1); break;
    case VK_PRIOR: MoveBy(-VisibleRowCount()); break;
    case VK_NEXT: MoveBy(VisibleRowCount()); break;
    case VK_HOME:
      // With Ctrl, or when whole rows are selected, Home and End go to the first and last record;
      // otherwise to the first and last column.
      if (ctrl || rowSelect) {
        if (Browsing()) link_->DataSet()->First();
      } else {
        SetSelectedIndex(0);
      }
      break;
    case VK_END:
      if (ctrl || rowSelect) {
        if (Browsing()) link_->DataSet()->Last();
      } else {
        SetSelectedIndex(count - 1);
      }
      break;
    case VK_LEFT:
    case VK_RIGHT: {
      const bool right = key == VK_RIGHT;
      if (rowSelect) {
        // With whole rows selected there is no column to move to, so Left and Right scroll the
        // view by kHorizontalLine through the same path as the scroll bar.
        TMessage m{WM_HSCROLL, static_cast<WPARAM>(right ? SB_LINERIGHT : SB_LINELEFT), 0, 0};
        WMHScroll(m);
      } else {
        SetSelectedIndex(selectedIndex_ + (right ? 1 : -1));
      }
      break;
    }
    case VK_TAB:
      // Returning without zeroing the key leaves Tab to the form when dgTabs is off, and leaves
      // Alt+Tab alone.
      if (!options_.Contains(dgTabs) || shift.Contains(ssAlt)) return;
      Tab(!shift.Contains(ssShift));
      break;
    default:
      return;
  }
  // Only handled keys reach this line; the default case returns with the key unchanged.
  key = 0;
}

void TDBGrid::ScrollTo(int position) {
  TDataSet* dataSet = link_->DataSet();
  // Without record numbers, position comes from the five-step bar; 2, the middle, moves nothing.
  if (!dataSet->IsSequenced() || dataSet->RecordCount() < 0) {
    switch (position) {
      case 0: dataSet->First(); break;
      case 1: dataSet->MoveBy(-VisibleRowCount()); break;
      case 3: dataSet->MoveBy(VisibleRowCount()); break;
      case 4: dataSet->Last(); break;
      default: break;
    }
    return;
  }
  const Integer count = dataSet->RecordCount();
  // Positions at or below 1 go to First, those at or past the count to Last. Otherwise, position
  // 40 with RecNo 37 after SetRecNo gives MoveBy(3).
  if (position <= 1) {
    dataSet->First();
  } else if (position >= count) {
    dataSet->Last();
  } else {
    dataSet->SetRecNo(position);
    // A dataset that cannot jump to a number gets there record by record.
    const Integer now = dataSet->RecNo();
    if (now > 0 && now != position) dataSet->MoveBy(position - now);
  }
}

void TDBGrid::WMVScroll(TMessage& m) {
  m.Result = 0;
  if (!Browsing()) return;
  TDataSet* dataSet = link_->DataSet();
  switch (LOWORD(m.WParam)) {
    // The moves go one record beyond the buffered rows, so the window scrolls by one row. With the
    // active record at 3, line up is MoveBy(-4); with 6 rows and the active record at 2, line down
    // is MoveBy(4).
    case SB_LINEUP: dataSet->MoveBy(-link_->ActiveRecord() - 1); break;
    case SB_LINEDOWN: dataSet->MoveBy(link_->RecordCount() - link_->ActiveRecord()); break;
    case SB_PAGEUP: dataSet->MoveBy(-VisibleRowCount()); break;
    case SB_PAGEDOWN: dataSet->MoveBy(VisibleRowCount()); break;
    case SB_TOP: dataSet->First(); break;
    case SB_BOTTOM: dataSet->Last(); break;
    case SB_THUMBPOSITION: {
      // The message carries 16 bits of position; a longer range is read from the bar itself.
      int position = HIWORD(m.WParam);
      SCROLLINFO si{};
      si.cbSize = sizeof(si);
      si.fMask = SIF_RANGE | SIF_TRACKPOS;
      // nTrackPos is used only when the range is too long for the 16 bits in WParam.
      if (GetScrollInfo(Handle(), SB_VERT, &si) && si.nMax > 0xFFFF) position = si.nTrackPos;
      ScrollTo(position);
      break;
    }
    default: break;  // the thumb's tracking moves nothing until it is let go
  }
}

void TDBGrid::WMHScroll(TMessage& m) {
  m.Result = 0;
  if (!HandleAllocated()) return;
  const Metrics metrics = GetMetrics();
  // The page is never below 1, even when the indicator fills the client width.
  const Integer page = std::max<Integer>(metrics.clientWidth - metrics.dataLeft, 1);
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  si.fMask = SIF_ALL;
  // With the bar hidden there is nothing to scroll.
  if ((GetWindowLongPtrW(Handle(), GWL_STYLE) & WS_HSCROLL) == 0 || !GetScrollInfo(Handle(), SB_HORZ, &si)) return;
  Integer offset = leftOffset_;
  switch (LOWORD(m.WParam)) {
    case SB_LINELEFT: offset -= kHorizontalLine; break;
    case SB_LINERIGHT: offset += kHorizontalLine; break;
    case SB_PAGELEFT: offset -= page; break;
    case SB_PAGERIGHT: offset += page; break;
    case SB_LEFT: offset = 0; break;
    // nMax is only a target: the clamp below brings it to the largest position, nMax - nPage + 1;
    // 259 with a page of 200 gives 60.
    case SB_RIGHT: offset = si.nMax; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: offset = si.nTrackPos; break;
    default: return;
  }
  offset = std::clamp<Integer>(offset, 0, std::max<Integer>(si.nMax - static_cast<Integer>(si.nPage) + 1, 0));
  if (offset == leftOffset_) return;
  leftOffset_ = offset;
  si.fMask = SIF_POS;
  si.nPos = offset;
  // Unlike BarsDrawnNow's choice, this bar is always drawn at once, since the user is working it.
  SetScrollInfo(Handle(), SB_HORZ, &si, TRUE);
  Invalidate();
}

void TDBGrid::WMMouseWheel(TMessage& m) {
  m.Result = 0;
  // Deltas add up: a wheel sending steps of 40 moves one record every third step, and the rest
  // stays for the next message. Turning away from the user (positive) moves back.
  wheelDelta_ += GET_WHEEL_DELTA_WPARAM(m.WParam);
  // One record per notch; a finer wheel adds up to notches.
  while (wheelDelta_ >= WHEEL_DELTA) {
    wheelDelta_ -= WHEEL_DELTA;
    MoveBy(-1);
  }
  while (wheelDelta_ <= -WHEEL_DELTA) {
    wheelDelta_ += WHEEL_DELTA;
    MoveBy(1);
  }
}

void TDBGrid::DoExit() {
  // Leaving the grid cancels only an inserted record nobody has typed into; edits and modified
  // inserts stay.
  if (!options_.Contains(dgCancelOnExit) || !Browsing()) return;
  TDataSet* dataSet = link_->DataSet();
  if (dataSet->State() == dsInsert && !dataSet->Modified()) dataSet->Cancel();
}

// ---- mouse ----

void TDBGrid::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  if (button == mbLeft) {
    if (CanFocus() && !Focused()) SetFocus();
    sizingColumn_ = SizingColumnAt(x, y);
    const Metrics m = GetMetrics();
    const std::vector<Span> spans = Spans(m, VisibleColumns());
    if (sizingColumn_ >= 0) {
      // sizingOffset_ is the distance from the cursor to the border, so the border does not jump
      // to the cursor; a border at 176 grabbed at 175 gives 1.
      sizingOffset_ = spans[static_cast<std::size_t>(sizingColumn_)].right - x;
    } else if (const int row = RowAt(m, y); row >= 0 && Browsing() && row < link_->RecordCount()) {
      if (const int column = ColumnAt(m, spans, x); column >= 0) SetSelectedIndex(column);
      link_->DataSet()->MoveBy(row - link_->ActiveRecord());
    }
  }
  TCustomControl::MouseDown(button, shift, x, y);
}

void TDBGrid::MouseMove(TShiftState shift, Integer x, Integer y) {
  if (sizingColumn_ >= 0) {
    const std::vector<TColumn*> columns = VisibleColumns();
    if (sizingColumn_ < static_cast<int>(columns.size())) {
      const Span span = Spans(GetMetrics(), columns)[static_cast<std::size_t>(sizingColumn_)];
      // New width = x + offset - left edge, at least 1: left 112, x 200, offset 1 gives 89.
      // SetWidth leads to ColumnsChanged, which repaints.
      columns[static_cast<std::size_t>(sizingColumn_)]->SetWidth(std::max<Integer>(x + sizingOffset_ - span.left, 1));
    }
  }
  TCustomControl::MouseMove(shift, x, y);
}

void TDBGrid::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  if (button == mbLeft) {
    if (sizingColumn_ >= 0) {
      // Ending a drag fires no click events.
      sizingColumn_ = -1;
    } else {
      const Metrics m = GetMetrics();
      const std::vector<TColumn*> columns = VisibleColumns();
      const int row = RowAt(m, y);
      const int column = ColumnAt(m, Spans(m, columns), x);
      // A title click reports the column under the cursor; a cell click reports SelectedColumn,
      // which MouseDown already set to that column.
      if (row == -1 && column >= 0) {
        if (OnTitleClick) OnTitleClick(columns[static_cast<std::size_t>(column)]);
      } else if (row >= 0 && column >= 0 && Browsing() && row < link_->RecordCount()) {
        if (OnCellClick) OnCellClick(SelectedColumn());
      }
    }
  }
  TCustomControl::MouseUp(button, shift, x, y);
}

// ---- messages ----

void TDBGrid::WndProc(TMessage& m) {
  // Data-link queries are answered before anything else, and the base class never sees them.
  if (AnswerGetDataLink(m, link_.get())) return;
  switch (m.Msg) {
    case WM_GETDLGCODE:
      // Without dgTabs the grid does not ask for Tab, so the dialog navigation moves the focus.
      m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | (options_.Contains(dgTabs) ? DLGC_WANTTAB : 0);
      return;
    case WM_ERASEBKGND:
      m.Result = 1;  // Paint covers the whole client area
      return;
    case WM_VSCROLL:
      // LParam 0 means the message comes from the window's own bar, not from a scroll bar control.
      if (m.LParam == 0) {
        WMVScroll(m);
        if (EndsOwnScrollLoop(m.Msg, m.WParam, m.LParam)) RedrawOtherScrollBars(Handle());
        return;
      }
      break;
    case WM_HSCROLL:
      if (m.LParam == 0) {
        WMHScroll(m);
        if (EndsOwnScrollLoop(m.Msg, m.WParam, m.LParam)) RedrawOtherScrollBars(Handle());
        return;
      }
      break;
    case WM_MOUSEWHEEL:
      WMMouseWheel(m);
      return;
    case WM_SETCURSOR:
      // Only the grid's own client area gets the sizing cursor, during a drag or over a title
      // border; Result 1 stops the default cursor.
      if (LOWORD(m.LParam) == HTCLIENT && reinterpret_cast<HWND>(m.WParam) == Handle()) {
        POINT p{};
        GetCursorPos(&p);
        ::ScreenToClient(Handle(), &p);
        if (sizingColumn_ >= 0 || SizingColumnAt(p.x, p.y) >= 0) {
          ::SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
          m.Result = 1;
          return;
        }
      }
      break;
    case WM_CAPTURECHANGED:
      // Losing the mouse capture ends a column drag.
      sizingColumn_ = -1;
      break;
    case WM_NCPAINT:
      frameDue_ = false;  // the frame and its bars are drawn now
      break;
    case CM_EXIT:
      // The base class still gets CM_EXIT after the insert is possibly cancelled.
      DoExit();
      break;
    default:
      break;
  }
  TCustomControl::WndProc(m);
  switch (m.Msg) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case CM_ENABLEDCHANGED:
      // Focus decides the selection colours and the focus rectangle, so the grid is repainted
      // after the base class has handled these messages.
      Invalidate();
      break;
    case CM_FONTCHANGED:
      // The font is measured again before the row count, which depends on the row height.
      ResetFontMetrics();
      UpdateRowCount();
      UpdateScrollBars();
      break;
    default:
      break;
  }
}

// ---- painting ----

void TDBGrid::Paint() {
  const TRect client = ClientRect();
  if (client.IsEmpty()) return;
  // DataScrolled compares against this row later. It is -1 when the rows are held or the link is
  // inactive.
  paintedActiveRow_ = held_ == nullptr && link_->Active() ? link_->ActiveRecord() : -1;
  HDC target = Canvas().Handle();
  OffscreenBuffer buffer(target, client.Width(), client.Height());
  if (!buffer.Valid()) {
    // Without the buffer the grid is painted directly, with the flicker the buffer avoids.
    PaintGrid(Canvas(), client);
    return;
  }
  TCanvas canvas;
  {
    // The canvas leaves the buffer DC at the closing brace, before the buffer's DC is deleted when
    // Paint returns.
    CanvasOnDc on(canvas, buffer.Dc());
    PaintGrid(canvas, client);
  }
  BitBlt(target, 0, 0, client.Width(), client.Height(), buffer.Dc(), 0, 0, SRCCOPY);
}

// A raised button-face cell; only the current row gets a glyph, chosen by the dataset's state.
// Brush and pen are both black because FillRect uses the brush and Polygon outlines with the pen
// and fills with the brush.
void TDBGrid::DrawIndicator(TCanvas& canvas, const TRect& r, bool current) {
  FillSolid(canvas, r, clBtnFace);
  RECT edge = ToRECT(r);
  DrawEdge(canvas.Handle(), &edge, BDR_RAISEDINNER, BF_RECT);
  if (!current) return;
  const TDataSetState state = link_->DataSet()->State();
  // An indicator at 0..11 across, 17..33 down is centred at (5, 25).
  const Integer cx = r.Left + r.Width() / 2;
  const Integer cy = r.Top + r.Height() / 2;
  canvas.Brush().SetColor(clBlack);
  canvas.Pen().SetColor(clBlack);
  if (state == dsEdit) {
    // An I-beam: the record is being edited.
    canvas.FillRect(Rect(cx, cy - 4, cx + 1, cy + 5));
    canvas.FillRect(Rect(cx - 2, cy - 4, cx + 3, cy - 3));
    canvas.FillRect(Rect(cx - 2, cy + 4, cx + 3, cy + 5));
  } else if (state == dsInsert) {
    // A star: a new record.
    canvas.FillRect(Rect(cx - 3, cy, cx + 4, cy + 1));
    canvas.FillRect(Rect(cx, cy - 3, cx + 1, cy + 4));
    canvas.FillRect(Rect(cx - 2, cy - 2, cx - 1, cy - 1));
    canvas.FillRect(Rect(cx + 2, cy - 2, cx + 3, cy - 1));
    canvas.FillRect(Rect(cx - 2, cy + 2, cx - 1, cy + 3));
    canvas.FillRect(Rect(cx + 2, cy + 2, cx + 3, cy + 3));
  } else {
    // An arrow: the current record.
    canvas.Polygon({Point(cx - 2, cy - 4), Point(cx + 2, cy), Point(cx - 2, cy + 4)});
  }
}

// Without held rows the field is read from the link's active record, which the painting loop has
// set to row beforehand.
AnsiString TDBGrid::CellTextAt(int row, int column, TColumn& field) const {
  if (held_ != nullptr) {
    const std::vector<AnsiString>& cells = held_->cells[static_cast<std::size_t>(row)];
    return column < static_cast<int>(cells.size()) ? cells[static_cast<std::size_t>(column)] : AnsiString();
  }
  TField* f = field.Field();
  return f != nullptr ? f->DisplayText() : AnsiString();
}

void TDBGrid::PaintGrid(TCanvas& canvas, const TRect& client) {
  const Metrics m = GetMetrics();
  const std::vector<TColumn*> columns = VisibleColumns();
  const std::vector<Span> spans = Spans(m, columns);
  const int columnCount = static_cast<int>(columns.size());
  const bool focused = Focused();
  // The highlight shows when focused or with dgAlwaysShowSelection; the focus rectangle needs the
  // focus itself.
  const bool showSelection = focused || options_.Contains(dgAlwaysShowSelection);
  const bool rowSelect = options_.Contains(dgRowSelect);
  const TColor gridLine = clSilver;
  const TColor fixedLine = clBtnShadow;
  // A cell's visible part: not over the indicator, not past the client area.
  auto visible = [&](const Span& span, Integer top) {
    // The right edge is clipped to the client area and the left edge to the data area, so cells
    // scrolled under the indicator do not paint over it.
    return Rect(std::max(span.left, m.dataLeft), top, std::min(span.right, m.clientWidth), top + m.rowHeight);
  };

  // The buffer's canvas starts with its own font, so the grid's font is copied in.
  canvas.Font().Assign(&Font());
  // The whole client area is filled first, so the space right of the columns and below the rows
  // shows the grid's colour.
  FillSolid(canvas, client, Color());
  // Where the columns end on the right; the row lines stop there.
  const Integer columnsRight =
      spans.empty() ? m.dataLeft : std::clamp(spans.back().right + m.colLine, m.dataLeft, m.clientWidth);

  if (options_.Contains(dgTitles)) {
    if (m.indicatorWidth > 0) {
      // The corner above the indicator is an indicator cell with no glyph.
      DrawIndicator(canvas, Rect(0, 0, m.indicatorWidth, m.rowHeight), false);
      if (m.colLine > 0) FillSolid(canvas, Rect(m.indicatorWidth, 0, m.dataLeft, m.rowHeight), fixedLine);
    }
    canvas.Font().SetColor(clBtnText);
    for (int i = 0; i < columnCount; ++i) {
      const Span& span = spans[static_cast<std::size_t>(i)];
      const TRect r = visible(span, 0);
      if (r.IsEmpty()) continue;
      const TColumnTitle& title = columns[static_cast<std::size_t>(i)]->Title();
      canvas.Brush().SetColor(clBtnFace);
      CellText(canvas, r, Rect(span.left, 0, span.right, m.rowHeight), title.Caption(), title.Alignment());
      RECT edge = ToRECT(r);
      DrawEdge(canvas.Handle(), &edge, BDR_RAISEDINNER, BF_RECT);
      // The title line right of each column, one pixel, cut off at the client edge.
      if (m.colLine > 0) FillSolid(canvas, Rect(r.Right, 0, std::min(r.Right + 1, m.clientWidth), m.rowHeight), fixedLine);
    }
    // The line under the titles spans the indicator and the columns.
    if (m.rowLine > 0) FillSolid(canvas, Rect(0, m.rowHeight, columnsRight, m.dataTop), fixedLine);
  }

  // Record rows, each painted from its own buffer (or from the texts held for it).
  const int shown = held_ != nullptr ? static_cast<int>(held_->cells.size()) : Browsing() ? link_->RecordCount() : 0;
  const int rows = std::min(shown, VisibleRowCount());
  if (rows <= 0) return;
  const int current = held_ != nullptr ? held_->current : link_->ActiveRecord();
  std::optional<ActiveRecordScope> restore;
  // The scope exists only when painting from the link's buffers, and restores the active record
  // when PaintGrid returns or throws.
  if (held_ == nullptr) restore.emplace(*link_);
  for (int row = 0; row < rows; ++row) {
    if (held_ == nullptr) link_->SetActiveRecord(row);
    const Integer top = m.RowTop(row);
    const Integer bottom = top + m.rowHeight;
    if (m.indicatorWidth > 0) {
      DrawIndicator(canvas, Rect(0, top, m.indicatorWidth, bottom), row == current);
      if (m.colLine > 0) FillSolid(canvas, Rect(m.indicatorWidth, top, m.dataLeft, bottom + m.rowLine), fixedLine);
      if (m.rowLine > 0) FillSolid(canvas, Rect(0, bottom, m.indicatorWidth, bottom + 1), fixedLine);
    }
    for (int i = 0; i < columnCount; ++i) {
      const Span& span = spans[static_cast<std::size_t>(i)];
      const TRect r = visible(span, top);
      if (r.IsEmpty()) continue;
      TColumn* column = columns[static_cast<std::size_t>(i)];
      // With whole-row selection every cell of the current row is highlighted, otherwise only the
      // selected column.
      const bool selected = showSelection && row == current && (rowSelect || i == selectedIndex_);
      canvas.Brush().SetColor(selected ? clHighlight : Color());
      canvas.Font().SetColor(selected ? clHighlightText : Font().Color());
      CellText(canvas, r, Rect(span.left, top, span.right, bottom), CellTextAt(row, i, *column), column->Alignment());
      // The column line reaches down through the row line, so the lines meet without gaps.
      if (m.colLine > 0) FillSolid(canvas, Rect(r.Right, top, std::min(r.Right + 1, m.clientWidth), bottom + m.rowLine), gridLine);
    }
    if (m.rowLine > 0) FillSolid(canvas, Rect(m.dataLeft, bottom, columnsRight, bottom + 1), gridLine);
    if (focused && row == current && columnCount > 0) {
      TRect focus;
      if (rowSelect) {
        // Under dgRowSelect the focus rectangle covers all columns, ending before the last column
        // line.
        focus = Rect(m.dataLeft, top, columnsRight - m.colLine, bottom);
      } else if (selectedIndex_ >= 0 && selectedIndex_ < columnCount) {
        focus = visible(spans[static_cast<std::size_t>(selectedIndex_)], top);
      }
      if (!focus.IsEmpty()) {
        canvas.Brush().SetColor(Color());
        // The focus rectangle is drawn last, over the cell text.
        canvas.DrawFocusRect(focus);
      }
    }
  }
}
