/*
 * Implements the generic dataset core. Opening and closing run through virtual hooks that a
 * descendant supplies. Navigation fills a window of record buffers that data links view, one
 * record at a time, and editing moves through states with their before and after events. State
 * changes and data events go out through the attached data sources. buffers_ holds bufferCount_
 * window slots plus one, and the slot just after the held records (index recordCount_) is the
 * spare that reads go into. After an insert is posted, rows already in the window can be set aside
 * and reused instead of read again, as long as the records version shows no other change.
 */
#include "vcl/db/DataSet.h"

#include <algorithm>
#include <cstring>

#include "vcl/db/DBConsts.h"
#include "vcl/db/DataSetHeldRows.h"
#include "vcl/db/DataSource.h"
#include "vcl/db/FieldDefs.h"
#include "vcl/db/Fields.h"
#include "vcl/rtl/DateUtils.h"
#include "vcl/rtl/ExceptionHandler.h"
#include "vcl/rtl/Stream.h"
#include "vcl/rtl/Strings.h"
#include "vcl/rtl/TryFinally.h"
#include "vcl/rtl/UpdateScope.h"

namespace {

// The text of the silent EAbort an error handler asks for.
constexpr char kOperationAborted[] = "Operation aborted";

// Date, time and date-time fields have a native form (a timestamp part or milliseconds) and a
// client form (TDateTime); these are the types DataConvert translates.
bool IsClientConverted(TFieldType type) {
  switch (type) {
    case ftDate:
    case ftTime:
    case ftDateTime:
      return true;
    default:
      return false;
  }
}

// Size of a field's value in its client form.
int ClientSize(const TField* field) {
  // Client-converted types take sizeof(TDateTime) whatever their native size; every other type
  // uses DataSize.
  return IsClientConverted(field->DataType()) ? static_cast<int>(sizeof(TDateTime)) : field->DataSize();
}

}  // namespace

// ---- the owner-creating question ----

namespace {
// Process-wide hook set by SetOwnerCreatingQuery; while it is null, only the loading and reading
// states count.
TOwnerCreatingQuery ownerCreatingQuery = nullptr;
}  // namespace

void SetOwnerCreatingQuery(TOwnerCreatingQuery query) { ownerCreatingQuery = query; }

// True when the owner is loading or being read from a stream, or when the installed query says so;
// a null component or a component with no owner gives false.
bool OwnerBeingCreated(const TComponent* component) {
  const TComponent* owner = component != nullptr ? component->Owner() : nullptr;
  if (owner == nullptr) return false;
  if (owner->ComponentState().Contains(csLoading) || owner->ComponentState().Contains(csReading)) return true;
  return ownerCreatingQuery != nullptr && ownerCreatingQuery(owner);
}

// ---- TBookmark ----

TBookmark::TBookmark(const Byte* data, int size) {
  // A null pointer or a non-positive size leaves the bookmark with no data.
  if (data != nullptr && size > 0) data_.assign(data, data + size);
}

// ---- construction ----

TDataSet::TDataSet(TComponent* owner)
    : TComponent(owner), fields_(std::make_unique<TFields>(this)), fieldDefs_(std::make_unique<TFieldDefs>(this)) {}

void TDataSet::BeforeDestruction() {
  // Closing needs the descendant's virtuals, so it happens here, while the object is complete.
  TComponent::BeforeDestruction();
  // Errors from Close are swallowed, so destruction still goes on to unhook the sources and
  // fields.
  try {
    Close();
  } catch (...) {
  }
  while (dataSources_.Count() > 0) RemoveDataSource(dataSources_.Last());
  DetachFields();
}

TDataSet::~TDataSet() {
  // Normally empty by now (BeforeDestruction); a dataset destroyed without `delete` still lets go of
  // its sources and fields. Buffers of such a dataset cannot be handed back to the descendant.
  for (TDataSource* source : dataSources_) {
    source->dataSet_ = nullptr;
  }
  DetachFields();
}

void TDataSet::DetachFields() noexcept {
  // Default fields are owned by this dataset and die with it; persistent fields (owned by others)
  // only forget it.
  while (fields_->Count() > 0) {
    // Popping from the back empties the list one field at a time; each popped field's dataset
    // pointer is cleared.
    TField* field = fields_->list_.back();
    fields_->list_.pop_back();
    field->dataSet_ = nullptr;
  }
}

void TDataSet::Loaded() {
  TComponent::Loaded();
  // Only a dataset whose Active value was streamed as true opens here; SetActive stored that value
  // while csReading held.
  if (!streamedActive_) return;
  try {
    SetActive(true);
  } catch (...) {
    // At design time an open failure is reported through the handler and the load goes on; at run
    // time it propagates.
    if (ComponentState().Contains(csDesigning))
      InternalHandleException();
    else
      throw;
  }
}

// ---- open and close ----

void TDataSet::SetActive(bool value) {
  // While the component is read from a stream the value is only stored, and Loaded applies it
  // later.
  if (ComponentState().Contains(csReading)) {
    streamedActive_ = value;
    return;
  }
  if (Active() == value) return;
  if (value) {
    DoBeforeOpen();
    try {
      // OpenCursor(false) calls DoInternalOpen unless the state is already dsOpening, in which
      // case it does nothing.
      OpenCursor(false);
    } catch (...) {
      // A failed open goes back to dsInactive and closes the cursor, however far it got.
      internalOpenComplete_ = false;
      try {
        if (state_ != dsOpening) OpenCursorComplete();
      } catch (...) {
      }
      throw;
    }
    // On success DoInternalOpen has set internalOpenComplete_, so this moves to dsBrowse and fires
    // after-open, plus after-scroll when the set is not empty.
    if (state_ != dsOpening) OpenCursorComplete();
  } else {
    // During destruction the before-close and after-close events are skipped; the state change and
    // the cursor close still happen.
    const bool destroying = ComponentState().Contains(csDestroying);
    if (!destroying) DoBeforeClose();
    // The state becomes dsInactive, with its deUpdateState event, before CloseCursor frees the
    // buffers.
    SetState(dsInactive);
    CloseCursor();
    if (!destroying) DoAfterClose();
  }
}

void TDataSet::OpenCursor(bool infoQuery) {
  // An info query only fills the field definitions; a real open goes through DoInternalOpen.
  if (infoQuery)
    InternalInitFieldDefs();
  else if (state_ != dsOpening)
    DoInternalOpen();
}

void TDataSet::DoInternalOpen() {
  // Records whether the fields were absent before InternalOpen, meaning the dataset makes them
  // itself.
  defaultFields_ = fields_->Count() == 0;
  InternalOpen();
  internalOpenComplete_ = true;
  // Sizing the window reads the first records, because SetBufferCount calls GetNextRecords; bof_
  // is then set for the fresh cursor.
  UpdateBufferCount();
  bof_ = true;
}

void TDataSet::OpenCursorComplete() {
  if (internalOpenComplete_) {
    SetState(dsBrowse);
    DoAfterOpen();
    if (!IsEmpty()) DoAfterScroll();
  } else {
    SetState(dsInactive);
    CloseCursor();
  }
}

void TDataSet::CloseCursor() {
  // The flag is cleared first, so a failure further down still leaves the dataset marked as not
  // opened.
  internalOpenComplete_ = false;
  TryFinally(
      [&] {
        FreeFieldBuffers();
        ClearBuffers();
        // SetBufListSize(0) hands every window buffer back through FreeRecordBuffer.
        SetBufListSize(0);
        FreeSetAside();
      },
      [&] {
        // InternalClose and the counter reset sit in the finally positions of nested TryFinally
        // calls, after the buffer cleanup.
        TryFinally([&] { InternalClose(); },
                   [&] {
                     bufferCount_ = 0;
                     defaultFields_ = false;
                     // calcBuffer_ pointed into one of the buffers just released.
                     calcBuffer_ = nullptr;
                   });
      });
}

void TDataSet::InitFieldDefs() {
  // With the cursor open the definitions are read directly; otherwise the cursor is opened only
  // for the info query and closed again.
  if (IsCursorOpen()) {
    InternalInitFieldDefs();
  } else {
    TryFinally([&] { OpenCursor(true); }, [&] { CloseCursor(); });
  }
}

void TDataSet::CheckActive() const {
  if (state_ == dsInactive) DatabaseError(SDataSetClosed, this);
}

void TDataSet::CheckInactive() {
  if (!Active()) return;
  // Used where a closed dataset is required: while updating or at design time the dataset is
  // closed without notice, otherwise SDataSetOpen is raised.
  if (ComponentState().Contains(csUpdating) || ComponentState().Contains(csDesigning))
    Close();
  else
    DatabaseError(SDataSetOpen, this);
}

void TDataSet::CheckCanModify() {
  if (!CanModify()) DatabaseError(SDataSetReadOnly, this);
}

void TDataSet::InternalHandleException() {
  // The application's handler reports it; without one the error goes on to the caller.
  if (!HandleApplicationException(this)) throw;
}

// ---- state ----

void TDataSet::SetState(TDataSetState value) {
  // Setting the same state does nothing; a real change resets modified_ and broadcasts
  // deUpdateState.
  if (state_ == value) return;
  state_ = value;
  modified_ = false;
  DataEvent(deUpdateState, 0);
}

// A temporary state raises disableCount_, the same count DisableControls raises; RestoreState must
// follow to undo both, as GetCalcFields does in its finally part.
TDataSetState TDataSet::SetTempState(TDataSetState value) {
  const TDataSetState previous = state_;
  state_ = value;
  ++disableCount_;
  return previous;
}

void TDataSet::RestoreState(TDataSetState value) {
  state_ = value;
  --disableCount_;
}

void TDataSet::DisableControls() {
  // Only the outermost call records the state and resets the pending event; nested calls only
  // count.
  if (disableCount_ == 0) {
    disableState_ = state_;
    enableEvent_ = deDataSetChange;
  }
  ++disableCount_;
}

void TDataSet::EnableControls() {
  if (disableCount_ == 0) return;
  if (--disableCount_ != 0) return;
  // When the last level ends, a state that differs from the one at disabling is announced first.
  // The pending event (deDataSetChange unless a layout change was noted) is then sent only if the
  // dataset was open both then and now.
  if (disableState_ != state_) DataEvent(deUpdateState, 0);
  if (disableState_ != dsInactive && state_ != dsInactive) DataEvent(enableEvent_, 0);
}

void TDataSet::DataEvent(TDataEvent event, NativeInt info) {
  // Events are dropped while controls are disabled or during dsBlockRead; deUpdateState below
  // overrides that.
  bool notify = !ControlsDisabled() && state_ != dsBlockRead;
  switch (event) {
    case deFieldChange: {
      auto* field = reinterpret_cast<TField*>(info);
      if (field != nullptr && (field->FieldKind() == fkData || field->FieldKind() == fkInternalCalc))
        SetModified(true);
      UpdateCalcFields();
      if (field != nullptr && field->OnChange) field->OnChange(field);
      break;
    }
    case dePropertyChange:
      fieldDefs_->SetUpdated(false);
      break;
    case deLayoutChange:
      // Noted so that EnableControls later sends a layout change in place of deDataSetChange.
      if (ControlsDisabled()) enableEvent_ = deLayoutChange;
      break;
    case deUpdateState:
      if (ControlsDisabled()) {
        // The sources keep their state; their links only follow whether there is data at all.
        event = deDisabledStateChange;
        // Example: closing while disabled sends deDisabledStateChange with info 0 and arms a
        // layout change for EnableControls; opening sends info 1.
        info = state_ != dsInactive ? 1 : 0;
        notify = true;
        if (state_ == dsInactive) enableEvent_ = deLayoutChange;
      }
      break;
    default:
      break;
  }
  if (!notify || dataSources_.Count() == 0) return;
  // A handler may unhook a source; walk a copy.
  const TPointerSnapshot<TDataSource> sources(dataSources_.begin(), dataSources_.end());
  for (TDataSource* source : sources)
    if (dataSources_.IndexOf(source) >= 0) source->DataEvent(event, info);
}

void TDataSet::UpdateCalcFields() {
  // Calculated fields are recomputed on a change only in dsEdit or dsInsert, with autoCalcFields_
  // on and some calc space present.
  if (state_ != dsSetKey && calcFieldsSize_ > 0 && autoCalcFields_ && (state_ == dsEdit || state_ == dsInsert))
    GetCalcFields(ActiveBuffer());
}

// ---- data sources ----

void TDataSet::AddDataSource(TDataSource* dataSource) {
  // The source joins the list first, so UpdateBufferCount counts its links, which may enlarge and
  // refill the window.
  dataSources_.Add(dataSource);
  dataSource->dataSet_ = this;
  UpdateBufferCount();
  dataSource->UpdateState();
}

void TDataSet::RemoveDataSource(TDataSource* dataSource) {
  dataSource->dataSet_ = nullptr;
  dataSources_.Remove(dataSource);
  dataSource->UpdateState();
  // After the removal the window may shrink to what the remaining links ask for.
  UpdateBufferCount();
}

bool TDataSet::IsLinkedTo(TDataSource* dataSource) {
  // Bounded walk: a chain longer than the number of components cannot be a chain of distinct sources.
  for (int guard = 0; dataSource != nullptr && guard < 100000; ++guard) {
    TDataSet* dataSet = dataSource->DataSet();
    if (dataSet == nullptr) break;
    if (dataSet == this) return true;
    dataSource = dataSet->DataSource();
  }
  return false;
}

// ---- buffers ----

Byte* TDataSet::Buffers(int index) const {
  // An index out of range raises a list index error; ActiveBuffer and TempBuffer return null
  // instead.
  if (index < 0 || index >= static_cast<int>(buffers_.size())) RaiseListIndexError(index);
  return buffers_[static_cast<std::size_t>(index)];
}

Byte* TDataSet::ActiveBuffer() const {
  if (activeRecord_ < 0 || activeRecord_ >= static_cast<int>(buffers_.size())) return nullptr;
  return buffers_[static_cast<std::size_t>(activeRecord_)];
}

Byte* TDataSet::TempBuffer() const {
  // The slot just after the held records is the spare for reads. In a full window it is index
  // bufferCount_, the extra slot that SetBufListSize(value + 1) provides.
  if (recordCount_ >= static_cast<int>(buffers_.size())) return nullptr;
  return buffers_[static_cast<std::size_t>(recordCount_)];
}

void TDataSet::SetBufListSize(int value) {
  const int current = static_cast<int>(buffers_.size());
  if (current == value) return;
  if (value < current) {
    // Shrinking frees from the end, so the slots that stay keep their order and contents.
    for (int i = current - 1; i >= value; --i) {
      Byte* buffer = buffers_[static_cast<std::size_t>(i)];
      buffers_.pop_back();
      if (buffer != nullptr) FreeRecordBuffer(buffer);
    }
    return;
  }
  buffers_.reserve(static_cast<std::size_t>(value));
  while (static_cast<int>(buffers_.size()) < value) {
    // Growing appends freshly allocated buffers and leaves the existing ones untouched.
    Byte* buffer = AllocRecordBuffer();
    buffers_.push_back(buffer);
  }
}

void TDataSet::SetBufferCount(int value) {
  if (bufferCount_ == value) return;
  // The window is cut or filled from where it stands in the records as they are now.
  if (state_ == dsBrowse && !ComponentState().Contains(csDestroying) && !WindowInStep()) FollowRecords(0);
  // Shifts every active link's first record by delta when the window's contents move.
  auto adjustFirstRecord = [&](int delta) {
    if (delta == 0) return;
    for (TDataSource* source : dataSources_)
      for (TDataLink* link : source->dataLinks_)
        if (link->Active()) link->firstRecord_ += delta;
  };
  if (bufferCount_ > value && recordCount_ > 0) {
    // Keep the records that the links show at the front, the active one included.
    int delta = activeRecord_;
    for (TDataSource* source : dataSources_)
      for (TDataLink* link : source->dataLinks_)
        if (link->Active() && link->firstRecord_ < delta) delta = link->firstRecord_;
    // ... but never beyond the records held, and always with the active record inside.
    const int lo = std::max(0, activeRecord_ - value + 1);
    const int hi = std::max(lo, std::min(activeRecord_, recordCount_ - value));
    // Example: shrinking to 3 with 10 records held, activeRecord_ 7 and a link starting at 2.
    // delta is 2 at first, but lo is 5 and hi is 7, so delta becomes 5: records 5 to 7 move to
    // slots 0 to 2, and the active record ends in slot 2.
    delta = std::clamp(delta, lo, hi);
    // Each MoveBuffer rotates a kept buffer into place, which pushes the dropped buffers past the
    // first value slots. SetBufListSize then frees them, apart from one that stays as the spare.
    for (int i = 0; i < value; ++i) MoveBuffer(i + delta, i);
    activeRecord_ -= delta;
    if (currentRecord_ != -1) currentRecord_ -= delta;
    // A current record that fell outside the new window is marked as unknown (-1).
    if (currentRecord_ < -1 || currentRecord_ >= value) currentRecord_ = -1;
    if (recordCount_ > value) recordCount_ = value;
    adjustFirstRecord(-delta);
  }
  // One buffer beyond the window serves as the spare that TempBuffer returns.
  SetBufListSize(value + 1);
  bufferCount_ = value;
  if (!ComponentState().Contains(csDestroying)) {
    // After resizing, the window is topped up forward and then backward; the records gained in
    // front shift the links' first records by that count.
    GetNextRecords();
    adjustFirstRecord(GetPriorRecords());
  }
}

void TDataSet::UpdateBufferCount() {
  if (!IsCursorOpen()) return;
  // The window is as large as the largest link asks for, and at least one record.
  int maxBufferCount = 1;
  for (TDataSource* source : dataSources_)
    for (TDataLink* link : source->dataLinks_) maxBufferCount = std::max(maxBufferCount, link->bufferCount_);
  SetBufferCount(maxBufferCount);
}

void TDataSet::MoveBuffer(int curIndex, int newIndex) {
  if (curIndex == newIndex) return;
  Byte* buffer = buffers_[static_cast<std::size_t>(curIndex)];
  // This is a rotation, not a swap: the buffers in between shift by one and keep their order. For
  // example, MoveBuffer(0, 3) on [A, B, C, D] gives [B, C, D, A].
  if (curIndex < newIndex)
    std::move(buffers_.begin() + curIndex + 1, buffers_.begin() + newIndex + 1, buffers_.begin() + curIndex);
  else
    std::move_backward(buffers_.begin() + newIndex, buffers_.begin() + curIndex, buffers_.begin() + curIndex + 1);
  buffers_[static_cast<std::size_t>(newIndex)] = buffer;
}

void TDataSet::ClearBuffers() {
  // Empties the window without freeing any buffers. bof_ and eof_ both true mark an empty set, and
  // currentRecord_ -1 means the cursor position is unknown.
  recordCount_ = 0;
  activeRecord_ = 0;
  currentRecord_ = -1;
  bof_ = true;
  eof_ = true;
}

void TDataSet::ActivateBuffers() {
  // Makes slot 0 the only held record and the cursor's record; callers first put a freshly read
  // record into slot 0.
  recordCount_ = 1;
  activeRecord_ = 0;
  currentRecord_ = 0;
  bof_ = false;
  eof_ = false;
}

void TDataSet::SetCurrentRecord(int index) {
  if (currentRecord_ == index) return;
  // Positions the underlying cursor by the buffer's flag: current and inserted buffers by their
  // record, BOF and EOF markers by moving to the first or last record.
  Byte* buffer = Buffers(index);
  switch (GetBookmarkFlag(buffer)) {
    case bfCurrent:
    case bfInserted:
      InternalSetToRecord(buffer);
      break;
    case bfBOF:
      InternalFirst();
      break;
    case bfEOF:
      InternalLast();
      break;
  }
  currentRecord_ = index;
}

void TDataSet::UpdateCursorPos() {
  if (recordCount_ > 0) SetCurrentRecord(activeRecord_);
}

void TDataSet::AddNextBuffer() {
  // Accepts the record just read into the spare slot. The first record starts the window, and
  // below capacity the spare simply becomes held. In a full window slot 0 is rotated to the end,
  // so the front record becomes the new spare.
  if (recordCount_ == 0)
    ActivateBuffers();
  else if (recordCount_ < bufferCount_)
    ++recordCount_;
  else
    MoveBuffer(0, recordCount_);
}

void TDataSet::AddPriorBuffer() {
  if (recordCount_ == 0) {
    ActivateBuffers();
  } else {
    // The record read into the spare is rotated to the front. When the window is full the last
    // held record moves into the spare position; otherwise the window grows and the active index
    // follows its record.
    MoveBuffer(recordCount_, 0);
    if (recordCount_ < bufferCount_) {
      ++recordCount_;
      ++activeRecord_;
    }
  }
}

void TDataSet::NoteRead(bool freshWindow) {
  const std::uint64_t version = RecordsVersion();
  // The window stays in step only if it is fresh or already matched the current records version; a
  // read made after the version moved on marks it stale with 0.
  windowVersion_ = freshWindow || windowVersion_ == version ? version : 0;
}

bool TDataSet::GetNextRecord() {
  // The last held record is the reference that set-aside rows are matched against.
  Byte* from = recordCount_ > 0 ? buffers_[static_cast<std::size_t>(recordCount_ - 1)] : nullptr;
  // A set-aside row that is the known neighbour is reused, with no read.
  if (TakeHeldEdgeRecord(from, true)) return true;
  TGetMode mode = gmNext;
  if (recordCount_ > 0) {
    // Puts the cursor on the last held record, so gmNext reads the record after it.
    SetCurrentRecord(recordCount_ - 1);
    // The record being inserted is not in the cursor yet: the next one is the one under the cursor.
    if (state_ == dsInsert && currentRecord_ == activeRecord_ && GetBookmarkFlag(ActiveBuffer()) == bfCurrent)
      mode = gmCurrent;
  }
  return ReadEdgeRecord(from, true, mode);
}

bool TDataSet::GetPriorRecord() {
  // Going backward, the first held record is the reference and the cursor is placed on it.
  Byte* from = recordCount_ > 0 ? buffers_[0] : nullptr;
  if (TakeHeldEdgeRecord(from, false)) return true;
  if (recordCount_ > 0) SetCurrentRecord(0);
  return ReadEdgeRecord(from, false, gmPrior);
}

void TDataSet::AddEdgeBuffer(bool forward) {
  if (forward)
    AddNextBuffer();
  else
    AddPriorBuffer();
}

bool TDataSet::TakeHeldEdgeRecord(const Byte* from, bool forward) {
  if (from == nullptr || !TakeHeldRow(from, forward)) return false;
  AddEdgeBuffer(forward);
  CursorPosChanged();  // the cursor did not move
  return true;
}

bool TDataSet::ReadEdgeRecord(const Byte* from, bool forward, TGetMode mode) {
  // Reads into the spare slot. On failure the window is unchanged, and the held-row bookkeeping
  // learns that nothing lies on that side.
  Byte* buffer = buffers_[static_cast<std::size_t>(recordCount_)];
  if (GetRecord(buffer, mode, true) != grOK) {
    CursorPosChanged();
    NoteHeldRead(from, forward, nullptr);
    return false;
  }
  // The first record of a window (recordCount_ 0) counts as a fresh start for the version check.
  NoteRead(recordCount_ == 0);
  NoteHeldRead(from, forward, buffer);
  AddEdgeBuffer(forward);
  // The cursor now sits on the record just read: the last slot going forward, slot 0 going
  // backward.
  currentRecord_ = forward ? recordCount_ - 1 : 0;
  return true;
}

int TDataSet::GetNextRecords() {
  int result = 0;
  while (recordCount_ < bufferCount_ && GetNextRecord()) ++result;
  return result;
}

int TDataSet::GetPriorRecords() {
  int result = 0;
  while (recordCount_ < bufferCount_ && GetPriorRecord()) ++result;
  return result;
}

void TDataSet::Resync(TResyncMode mode) {
  // With no spare slot there is nowhere to read, so nothing happens.
  Byte* spare = TempBuffer();
  if (spare == nullptr) return;
  // rmExact needs the current record itself and raises SRecordNotFound if it is gone. Otherwise
  // the current, next and prior records are tried in turn, and if none exists the window is
  // emptied.
  if (mode.Contains(rmExact)) {
    CursorPosChanged();
    if (GetRecord(spare, gmCurrent, true) != grOK) DatabaseError(SRecordNotFound, this);
  } else if (GetRecord(spare, gmCurrent, false) != grOK && GetRecord(spare, gmNext, false) != grOK &&
             GetRecord(spare, gmPrior, false) != grOK) {
    ClearBuffers();
    DataEvent(deDataSetChange, 0);
    return;
  }
  windowVersion_ = RecordsVersion();
  // rmCenter puts the record mid-window: with bufferCount_ 5, (5 - 1) / 2 = 2 records are read
  // before it. Otherwise as many records are read as stood before the active record.
  const int count = mode.Contains(rmCenter) ? (bufferCount_ - 1) / 2 : activeRecord_;
  // The record read into the spare becomes slot 0 and the only held record before the refill.
  MoveBuffer(recordCount_, 0);
  ActivateBuffers();
  TryFinally([&] { FillAround(count); }, [&] { DataEvent(deDataSetChange, 0); });
}

// Like Resync, but returns where the window landed when the active record is gone: +1 for the next
// record, -1 for the prior one, 0 if the record is still there or nothing is left.
int TDataSet::ResyncAround(int towards) {
  Byte* spare = TempBuffer();
  if (spare == nullptr) return 0;
  if (recordCount_ == 0) {
    // Nothing stood in the window: it shows what a fresh open shows.
    windowVersion_ = RecordsVersion();
    FillFromFirst(false);
    return 0;
  }
  int landed = 0;
  if (GetRecord(spare, gmCurrent, false) != grOK) {
    // The sign of towards picks the side tried first. Example: with towards -1, gmPrior is tried;
    // if it fails and gmNext succeeds, landed is +1.
    const TGetMode first = towards < 0 ? gmPrior : gmNext;
    const TGetMode second = towards < 0 ? gmNext : gmPrior;
    if (GetRecord(spare, first, false) == grOK) {
      landed = first == gmNext ? 1 : -1;
    } else if (GetRecord(spare, second, false) == grOK) {
      landed = second == gmNext ? 1 : -1;
    } else {
      ClearBuffers();
      windowVersion_ = RecordsVersion();
      DataEvent(deDataSetChange, 0);
      return 0;
    }
  }
  windowVersion_ = RecordsVersion();
  const int count = activeRecord_;
  MoveBuffer(recordCount_, 0);
  ActivateBuffers();
  TryFinally([&] { FillAround(count); }, [&] { DataEvent(deDataSetChange, 0); });
  return landed;
}

void TDataSet::FillFromFirst(bool scrolled) {
  TryFinally(
      [&] {
        InternalFirst();
        // With nothing held, the first GetNextRecord reads with gmNext from where InternalFirst
        // left the cursor; GetNextRecords fills the rest.
        GetNextRecord();
        GetNextRecords();
      },
      [&] {
        // Set in the finally part because ActivateBuffers, reached through the reads above, clears
        // bof_.
        bof_ = true;
        DataEvent(deDataSetChange, 0);
        if (scrolled) DoAfterScroll();
      });
}

void TDataSet::FillAround(int count) {
  while (count > 0 && GetPriorRecord()) --count;
  GetNextRecords();
  GetPriorRecords();
}

// ---- keeping the window's records after a post ----

void TDataSet::ResyncPosted(std::uint64_t keepFrom) {
  Byte* spare = TempBuffer();
  // Held rows are reused only under several conditions together. The post must be an insert
  // (keepFrom non-zero), the window must have been in step with that version, and the post must
  // have advanced it by exactly one (for example 7 to 8). There must also be no filter event, more
  // than one held record, a spare slot, and the posted record shown.
  const bool keep = keepFrom != 0 && keepFrom == windowVersion_ && RecordsVersion() == keepFrom + 1 &&
                    !(filtered_ && onFilterRecord_) && recordCount_ > 1 && spare != nullptr && PostedRecordShown();
  if (!keep) {
    Resync(TResyncMode{});
    return;
  }
  // As Resync([]): the posted record, then as many records before it as stood before it, then the
  // window filled after and before it; only the moves the held rows cannot answer are read.
  if (GetRecord(spare, gmCurrent, false) != grOK) {
    Resync(TResyncMode{});
    return;
  }
  windowVersion_ = RecordsVersion();
  const int count = activeRecord_;
  // Swaps the non-active held buffers into setAside_ before the window is rebuilt; false leaves
  // every record to be read normally.
  const bool kept = SetHeldRowsAside(spare);
  MoveBuffer(recordCount_, 0);
  ActivateBuffers();
  TryFinally(
      [&] {
        // While keepingHeldRows_ is set, GetNextRecord and GetPriorRecord take neighbours from the
        // set-aside rows instead of reading them.
        keepingHeldRows_ = kept;
        heldRowsFailed_ = false;
        FillAround(count);
        if (keepingHeldRows_ && heldRowsFailed_) {
          // A read contradicted the held rows: the window is read again around the posted record.
          keepingHeldRows_ = false;
          // The posted record's buffer is found again wherever the first fill moved it, and
          // becomes slot 0 of a new window.
          const auto at = std::find(buffers_.begin(), buffers_.end(), spare);
          MoveBuffer(static_cast<int>(at - buffers_.begin()), 0);
          ActivateBuffers();
          CursorPosChanged();
          FillAround(count);
        }
      },
      [&] {
        keepingHeldRows_ = false;
        DataEvent(deDataSetChange, 0);
      });
}

bool TDataSet::SetHeldRowsAside(const Byte* posted) {
  // Rows are matched by bookmark, so a dataset without bookmarks is not kept. Neither is a window
  // with a BOF, EOF or inserted row other than the active one.
  if (bookmarkSize_ <= 0) return false;
  for (int i = 0; i < recordCount_; ++i)
    if (i != activeRecord_ && GetBookmarkFlag(buffers_[static_cast<std::size_t>(i)]) != bfCurrent) return false;
  try {
    // setAside_ grows to recordCount_ buffers and keeps them for later posts; if an allocation
    // fails, the rows are simply read again.
    while (static_cast<int>(setAside_.size()) < recordCount_) {
      setAside_.reserve(static_cast<std::size_t>(bufferCount_));
      Byte* buffer = AllocRecordBuffer();
      try {
        // If push_back throws, the buffer just allocated is freed first; bad_alloc and Exception
        // then end in a false result.
        setAside_.push_back(buffer);
      } catch (...) {
        FreeRecordBuffer(buffer);
        throw;
      }
    }
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const Exception&) {
    return false;
  }
  if (heldRows_ == nullptr) heldRows_ = std::make_unique<TDataSetHeldRows>();
  heldRows_->Start(posted, bookmarkSize_);
  scratchBookmark_.resize(static_cast<std::size_t>(bookmarkSize_));
  std::size_t aside = 0;
  // Each non-active buffer trades places with a set-aside buffer, so the window keeps all its
  // slots. The old rows are registered with heldRows_ under their set-aside index, together with
  // their bookmarks.
  for (int i = 0; i < recordCount_; ++i) {
    if (i == activeRecord_) continue;
    Byte*& slot = buffers_[static_cast<std::size_t>(i)];
    GetBookmarkData(slot, scratchBookmark_.data());
    std::swap(slot, setAside_[aside]);
    heldRows_->Add(setAside_[aside++], scratchBookmark_.data());
  }
  return true;
}

bool TDataSet::TakeHeldRow(const Byte* from, bool forward) {
  if (!keepingHeldRows_ || heldRowsFailed_) return false;
  const int row = heldRows_->Neighbour(from, forward);
  if (row < 0) return false;
  // A row still aside stands in the spare slot of its own number.
  Byte*& aside = setAside_[static_cast<std::size_t>(row)];
  Byte* buffer = aside;
  // The held row's buffer trades places with the window's spare, so setAside_ still has a buffer
  // at that index and AddEdgeBuffer takes the row as the new record.
  std::swap(aside, buffers_[static_cast<std::size_t>(recordCount_)]);
  heldRows_->Taken(row);
  if (calcFieldsSize_ > 0) {
    // Calculated fields are worked out again, as reading the record would.
    ClearCalcFields(buffer);
    GetCalcFields(buffer);
  }
  return true;
}

void TDataSet::NoteHeldRead(const Byte* from, bool forward, Byte* buffer) {
  if (!keepingHeldRows_ || heldRowsFailed_ || from == nullptr) return;
  if (buffer != nullptr) GetBookmarkData(buffer, scratchBookmark_.data());
  // A read the held rows disagree with sets heldRowsFailed_. That stops further taking and makes
  // ResyncPosted read the window again.
  if (!heldRows_->Read(from, forward, buffer, buffer != nullptr ? scratchBookmark_.data() : nullptr))
    heldRowsFailed_ = true;
}

void TDataSet::FreeSetAside() noexcept {
  // Errors from freeing are swallowed so the cleanup in CloseCursor goes on; the list is emptied
  // either way.
  for (Byte*& buffer : setAside_) {
    try {
      if (buffer != nullptr) FreeRecordBuffer(buffer);
    } catch (...) {
    }
  }
  setAside_.clear();
}

// ---- navigation ----

void TDataSet::First() {
  CheckBrowseMode();
  DoBeforeScroll();
  // The window is emptied and rebuilt from the first record, with the after-scroll event, and bof_
  // ends true.
  ClearBuffers();
  FillFromFirst(true);
}

void TDataSet::Last() {
  CheckBrowseMode();
  DoBeforeScroll();
  ClearBuffers();
  TryFinally(
      [&] {
        InternalLast();
        // Mirror of FillFromFirst: the window is read backward from the last record, and eof_ is
        // set in the finally part.
        GetPriorRecord();
        GetPriorRecords();
      },
      [&] {
        eof_ = true;
        DataEvent(deDataSetChange, 0);
        DoAfterScroll();
      });
}

int TDataSet::MoveBy(int distance) {
  CheckBrowseMode();
  int result = 0;
  DoBeforeScroll();
  // A window read before another writer changed the records is read again first. Where its active
  // record is not shown any more, the record shown after (before) its place is the first step.
  const int landed = distance != 0 && !WindowInStep() ? FollowRecords(distance) : 0;
  // Example: with distance 3, a landing of +1 leaves two steps and a result of 1. A landing of -1
  // instead means nothing lies ahead, so the move stops and eof_ is set.
  if (landed != 0 && (landed > 0) == (distance > 0)) {
    distance -= landed;
    result += landed;
  } else if (landed != 0) {
    // Nothing is shown that way from the record's place.
    distance = 0;
    (landed > 0 ? bof_ : eof_) = true;
  }
  // Moves only if there is somewhere to go, or if a landing already moved the record and its
  // events must still fire.
  if (landed != 0 || (distance > 0 && !eof_) || (distance < 0 && !bof_)) {
    // The flags are reset unless the landing used up the whole distance, so a flag set just above
    // survives.
    if (landed == 0 || distance != 0) {
      bof_ = false;
      eof_ = false;
    }
    int scrollCount = 0;
    TryFinally(
        [&] {
          while (distance > 0) {
            if (activeRecord_ < recordCount_ - 1) {
              ++activeRecord_;
            } else {
              // shift is 1 only in a full window, where each read scrolls the other records one
              // slot. scrollCount adds these up for deDataSetScroll: two reads past the end of a
              // full window give -2.
              const int shift = recordCount_ < bufferCount_ ? 0 : 1;
              if (!GetNextRecord()) {
                eof_ = true;
                break;
              }
              scrollCount -= shift;
              activeRecord_ = recordCount_ - 1;
            }
            --distance;
            ++result;
          }
          while (distance < 0) {
            if (activeRecord_ > 0) {
              --activeRecord_;
            } else {
              const int shift = recordCount_ < bufferCount_ ? 0 : 1;
              if (!GetPriorRecord()) {
                bof_ = true;
                break;
              }
              scrollCount += shift;
              activeRecord_ = 0;
            }
            ++distance;
            --result;
          }
        },
        [&] {
          // The links are told of the scroll, and after-scroll fires, even when a read failed.
          DataEvent(deDataSetScroll, scrollCount);
          DoAfterScroll();
        });
  }
  return result;
}

void TDataSet::Refresh() {
  DoBeforeRefresh();
  CheckBrowseMode();
  UpdateCursorPos();
  // The window is read again in the finally position after InternalRefresh.
  TryFinally([&] { InternalRefresh(); }, [&] { Resync(TResyncMode{}); });
  DoAfterRefresh();
}

// ---- bookmarks ----

TBookmark TDataSet::GetBookmark() {
  // A bookmark exists only for a real record: browse, edit or insert state, a non-empty set and an
  // active buffer flagged bfCurrent. Otherwise the result is an empty bookmark.
  const bool available = (state_ == dsBrowse || state_ == dsEdit || state_ == dsInsert) && !IsEmpty() &&
                         GetBookmarkFlag(ActiveBuffer()) == bfCurrent;
  if (!available || bookmarkSize_ <= 0) return {};
  std::vector<Byte> data(static_cast<std::size_t>(bookmarkSize_));
  GetBookmarkData(ActiveBuffer(), data.data());
  return TBookmark(data.data(), bookmarkSize_);
}

void TDataSet::GotoBookmark(const TBookmark& bookmark) {
  if (bookmark.IsNull()) return;
  CheckBrowseMode();
  DoBeforeScroll();
  // A stale window is followed first, so the resync below starts from the current records.
  if (!WindowInStep()) FollowRecords(0);
  InternalGotoBookmark(bookmark.Data());
  // rmExact raises if the bookmarked record is gone; rmCenter puts it in the middle of the window.
  Resync(TResyncMode{rmExact, rmCenter});
  DoAfterScroll();
}

// Base versions: no bookmark is valid, and any two compare as 0.
bool TDataSet::BookmarkValid(const Byte* /*bookmark*/) { return false; }

Integer TDataSet::CompareBookmarks(const Byte* /*bookmark1*/, const Byte* /*bookmark2*/) { return 0; }

// ---- editing ----

void TDataSet::CheckOperation(const std::function<void()>& operation, const TDataSetErrorEvent& errorEvent) {
  // The operation is retried while the error handler sets an action other than daFail or daAbort;
  // EAbort passes straight through.
  for (;;) {
    try {
      UpdateCursorPos();
      operation();
      return;
    } catch (EAbort&) {
      throw;
    } catch (Exception& error) {
      TDataAction action = daFail;
      if (errorEvent) errorEvent(this, error, action);
      if (action == daFail) throw;
      // daAbort replaces the original error with a silent EAbort carrying the text above.
      if (action == daAbort) throw EAbort(kOperationAborted);
    }
  }
}

void TDataSet::Edit() {
  if (state_ == dsEdit || state_ == dsInsert) return;
  // Editing an empty set becomes an insert.
  if (recordCount_ == 0) {
    Insert();
    return;
  }
  CheckBrowseMode();
  CheckCanModify();
  DoBeforeEdit();
  CheckOperation([this] { InternalEdit(); }, OnEditError);
  // Calculated fields are refreshed for the record about to be edited, before the state becomes
  // dsEdit.
  GetCalcFields(ActiveBuffer());
  SetState(dsEdit);
  DataEvent(deRecordChange, 0);
  DoAfterEdit();
}

void TDataSet::BeginInsertAppend(bool append) {
  CheckBrowseMode();
  CheckCanModify();
  DoBeforeInsert();
  // Insert and append both count as a scroll, so before-scroll fires after before-insert.
  DoBeforeScroll();
  if (append)
    PrepareAppendBuffer();
  else
    PrepareInsertBuffer();
}

void TDataSet::EndInsertAppend() {
  SetState(dsInsert);
  try {
    // If OnNewRecord fails, the new record is dropped: field buffers are freed, the state returns
    // to dsBrowse and the window is read again. Errors from that cleanup are swallowed so the
    // original error propagates.
    DoOnNewRecord();
  } catch (...) {
    try {
      UpdateCursorPos();
      FreeFieldBuffers();
      SetState(dsBrowse);
      Resync(TResyncMode{});
    } catch (...) {
    }
    throw;
  }
  // Cleared after OnNewRecord, so default values set there do not count as changes.
  modified_ = false;
  DataEvent(deDataSetChange, 0);
  DoAfterInsert();
  DoAfterScroll();
}

// A new record buffer at the active row, before the current record (at the start when empty).
void TDataSet::PrepareInsertBuffer() {
  // The bookmark of the record under the active row is taken before the window shifts; the new
  // buffer carries it so that SetCurrentRecord can place the cursor there.
  const TBookmark oldCurrent = GetBookmark();
  // The spare slot is rotated into the active position, which pushes the active record and those
  // after it down one slot.
  MoveBuffer(recordCount_, activeRecord_);
  Byte* buffer = ActiveBuffer();
  InitRecord(buffer);
  if (recordCount_ == 0)
    SetBookmarkFlag(buffer, bfBOF);
  else
    SetBookmarkData(buffer, oldCurrent.Data());
  // In a full window the last record drops off the end and the count stays the same.
  if (recordCount_ < bufferCount_) ++recordCount_;
}

// A new record buffer after the last record: the window is refilled backwards from it.
void TDataSet::PrepareAppendBuffer() {
  ClearBuffers();
  windowVersion_ = RecordsVersion();
  // The new record sits alone in slot 0 marked bfEOF, and the records before it are read backward
  // to fill the window.
  Byte* buffer = buffers_[0];
  InitRecord(buffer);
  SetBookmarkFlag(buffer, bfEOF);
  recordCount_ = 1;
  bof_ = false;
  GetPriorRecords();
}

void TDataSet::Insert() {
  BeginInsertAppend(false);
  InternalInsert();
  EndInsertAppend();
}

void TDataSet::Append() {
  BeginInsertAppend(true);
  InternalInsert();
  EndInsertAppend();
}

void TDataSet::Post() {
  // UpdateRecord checks the edit modes first; of those, only dsEdit and dsInsert go on to a real
  // post.
  UpdateRecord();
  if (state_ != dsEdit && state_ != dsInsert) return;
  DataEvent(deCheckBrowseMode, 0);
  DoBeforePost();
  // Only an insert records the version that held rows may be kept from; 0 makes ResyncPosted do a
  // plain resync.
  const std::uint64_t keepFrom = state_ == dsInsert ? RecordsVersion() : 0;
  CheckOperation([this] { InternalPost(); }, OnPostError);
  FreeFieldBuffers();
  SetState(dsBrowse);
  ResyncPosted(keepFrom);
  DoAfterPost();
}

void TDataSet::Cancel() {
  if (state_ != dsEdit && state_ != dsInsert) return;
  DataEvent(deCheckBrowseMode, 0);
  DoBeforeCancel();
  // Cancelling an insert leaves the new row, so it fires scroll events; cancelling an edit does
  // not.
  const bool scrollEvents = state_ == dsInsert;
  if (scrollEvents) DoBeforeScroll();
  UpdateCursorPos();
  InternalCancel();
  FreeFieldBuffers();
  SetState(dsBrowse);
  Resync(TResyncMode{});
  DoAfterCancel();
  if (scrollEvents) DoAfterScroll();
}

void TDataSet::Delete() {
  CheckActive();
  // Deleting a record that is being inserted, or a key being edited, is a cancel.
  if (state_ == dsInsert || state_ == dsSetKey) {
    Cancel();
    return;
  }
  if (recordCount_ == 0) DatabaseError(SDataSetEmpty, this);
  DataEvent(deCheckBrowseMode, 0);
  DoBeforeDelete();
  DoBeforeScroll();
  CheckOperation([this] { InternalDelete(); }, OnDeleteError);
  FreeFieldBuffers();
  SetState(dsBrowse);
  // After a delete the window is read again around the place where the record stood.
  Resync(TResyncMode{});
  DoAfterDelete();
  DoAfterScroll();
}

void TDataSet::CheckBrowseMode() {
  CheckActive();
  DataEvent(deCheckBrowseMode, 0);
  switch (state_) {
    case dsEdit:
    case dsInsert:
      UpdateRecord();
      // An edit with changes is posted and one without changes is cancelled.
      if (Modified())
        Post();
      else
        Cancel();
      break;
    // The key-editing state is ended through Post.
    case dsSetKey:
      Post();
      break;
    default:
      break;
  }
}

void TDataSet::UpdateRecord() {
  // Raises SNotEditing outside the edit modes, otherwise broadcasts deUpdateRecord to the sources.
  if (!dsEditModes.Contains(state_)) DatabaseError(SNotEditing, this);
  DataEvent(deUpdateRecord, 0);
}

void TDataSet::ClearFields() {
  if (!dsEditModes.Contains(state_)) DatabaseError(SNotEditing, this);
  DataEvent(deCheckBrowseMode, 0);
  FreeFieldBuffers();
  InternalInitRecord(ActiveBuffer());
  if (state_ != dsSetKey) GetCalcFields(ActiveBuffer());
  DataEvent(deRecordChange, 0);
}

void TDataSet::SetFields(std::initializer_list<Variant> values) {
  int index = 0;
  for (const Variant& value : values) {
    // Values beyond the field count are ignored, and an empty variant leaves its field unchanged.
    if (index >= fields_->Count()) break;
    if (!value.IsEmpty()) fields_->Fields(index)->SetAsVariant(value);
    ++index;
  }
}

void TDataSet::AddRecord(std::initializer_list<Variant> values, bool append) {
  BeginInsertAppend(append);
  // Unlike Insert and Append, no OnNewRecord or after-insert events fire, and the record is
  // written by InternalAddRecord rather than InternalPost.
  SetState(dsInsert);
  TryFinally(
      [&] {
        SetFields(values);
        DoBeforePost();
        CheckOperation([&] { InternalAddRecord(ActiveBuffer(), append); }, OnPostError);
      },
      [&] {
        FreeFieldBuffers();
        SetState(dsBrowse);
        Resync(TResyncMode{});
      });
  DoAfterPost();
}

void TDataSet::InsertRecord(std::initializer_list<Variant> values) { AddRecord(values, false); }

void TDataSet::AppendRecord(std::initializer_list<Variant> values) { AddRecord(values, true); }

// Without an override, adding a record raises SDataSetReadOnly.
void TDataSet::InternalAddRecord(Byte* /*buffer*/, bool /*append*/) { DatabaseError(SDataSetReadOnly, this); }

void TDataSet::InternalPost() { CheckRequiredFields(); }

void TDataSet::CheckRequiredFields() {
  for (TField* field : *fields_) {
    // Only editable data fields that are required and null are checked; the first such field gets
    // focus and raises SFieldRequired.
    if (field->Required() && !field->ReadOnly() && field->FieldKind() == fkData && field->IsNull()) {
      field->FocusControl();
      DatabaseErrorFmt(SFieldRequired, {field->DisplayName()});
    }
  }
}

void TDataSet::InitRecord(Byte* buffer) {
  InternalInitRecord(buffer);
  ClearCalcFields(buffer);
  SetBookmarkFlag(buffer, bfInserted);
}

void TDataSet::FreeFieldBuffers() {
  for (TField* field : *fields_) field->FreeBuffers();
}

// ---- calculated fields ----

void TDataSet::GetCalcFields(Byte* buffer) {
  if (calcFieldsSize_ <= 0) return;
  // The temporary dsCalcFields state and modified_ are restored afterwards, so computing fields
  // neither leaves a changed state behind nor marks the record modified.
  const TDataSetState saved = SetTempState(dsCalcFields);
  const bool savedModified = modified_;
  TryFinally([&] { CalculateFields(buffer); },
             [&] {
               RestoreState(saved);
               modified_ = savedModified;
             });
}

void TDataSet::CalculateFields(Byte* buffer) {
  calcBuffer_ = buffer;
  // In dsInternalCalc the calc area is not cleared and lookups are not recomputed; only
  // OnCalcFields runs.
  if (state_ != dsInternalCalc) {
    ClearCalcFields(calcBuffer_);
    for (TField* field : *fields_)
      if (field->FieldKind() == fkLookup) field->CalcLookupValue();
  }
  DoOnCalcFields();
}

// ---- fields ----

int TDataSet::FieldCount() const { return fields_->Count(); }

void TDataSet::SetFieldDefs(const TFieldDefs& value) { fieldDefs_->Assign(&value); }

TField* TDataSet::FindField(std::string_view fieldName) const { return fields_->FindField(fieldName); }

TField* TDataSet::FieldByName(std::string_view fieldName) const {
  TField* field = fields_->FindField(fieldName);
  if (field == nullptr) DatabaseErrorFmt(SFieldNotFound, {fieldName}, this);
  return field;
}

TField* TDataSet::FieldByNumber(int fieldNo) const { return fields_->FieldByNumber(fieldNo); }

void TDataSet::GetFieldList(std::vector<TField*>& list, std::string_view fieldNames) const {
  std::size_t pos = 0;
  // Splits the names on ';' and trims spaces around each. Empty names are skipped, and an unknown
  // name raises through FieldByName. Example: " A ; ;B" gives fields A and B.
  while (pos <= fieldNames.size()) {
    std::size_t end = fieldNames.find(';', pos);
    if (end == std::string_view::npos) end = fieldNames.size();
    std::string_view name = fieldNames.substr(pos, end - pos);
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    if (!name.empty()) list.push_back(FieldByName(name));
    pos = end + 1;
  }
}

void TDataSet::GetFieldNames(TStrings& list) const {
  WhileUpdating(list, [&] {
    list.Clear();
    for (TField* field : *fields_) list.Add(field->FieldName());
  });
}

Variant TDataSet::FieldValues(std::string_view fieldName) const {
  std::vector<TField*> list;
  GetFieldList(list, fieldName);
  // One name gives that field's value itself; several give a variant array indexed from 0 in name
  // order.
  if (list.size() == 1) return list[0]->AsVariant();
  Variant result = VarArrayCreate(0, static_cast<Integer>(list.size()) - 1, varVariant);
  for (std::size_t i = 0; i < list.size(); ++i) VarArrayPut(result, list[i]->AsVariant(), static_cast<Integer>(i));
  return result;
}

void TDataSet::SetFieldValues(std::string_view fieldName, const Variant& value) {
  std::vector<TField*> list;
  GetFieldList(list, fieldName);
  if (list.size() == 1) {
    list[0]->SetAsVariant(value);
    return;
  }
  // Array elements are matched to fields by position, counted from the array's low bound.
  for (std::size_t i = 0; i < list.size(); ++i)
    list[i]->SetAsVariant(VarArrayGet(value, VarArrayLowBound(value) + static_cast<Integer>(i)));
}

void TDataSet::CreateFields() {
  for (int i = 0; i < fieldDefs_->Count(); ++i) {
    const TFieldDef* def = fieldDefs_->Items(i);
    // Definitions of unknown type or marked as hidden columns get no field.
    if (def->DataType() != ftUnknown && !def->Attributes().Contains(faHiddenCol)) def->CreateField(this);
  }
}

void TDataSet::DestroyFields() { fields_->Clear(); }

void TDataSet::BindFields(bool binding) {
  calcFieldsSize_ = 0;
  blobFieldCount_ = 0;
  int nextDef = 0;  // where the next data field's definition lies when the fields were made from them
  for (TField* field : *fields_) {
    if (binding) {
      // Calculated and lookup fields get slots in the calc area, each taking DataSize plus one
      // byte. For example, sizes 4 and 8 give offsets 0 and 5 and a calc size of 14.
      if (field->FieldKind() == fkCalculated || field->FieldKind() == fkLookup) {
        field->fieldNo_ = -1;
        field->offset_ = calcFieldsSize_;
        calcFieldsSize_ += field->DataSize() + 1;
      } else {
        const int index = fieldDefs_->IndexOf(field->FieldName(), field->fieldNameKey_, nextDef);
        nextDef = index + 1;
        if (index < 0) DatabaseErrorFmt(SFieldNotFound, {field->DisplayName()}, this);
        const TFieldDef* def = fieldDefs_->Items(index);
        const TFieldType have = field->DataType();
        const TFieldType want = def->DataType();
        // Fixed and variable strings of the same width are interchangeable; any other difference
        // raises SFieldTypeMismatch.
        const bool compatible = have == want || ((have == ftString || have == ftFixedChar) &&
                                                 (want == ftString || want == ftFixedChar)) ||
                                ((have == ftWideString || have == ftFixedWideChar) &&
                                 (want == ftWideString || want == ftFixedWideChar));
        if (!compatible)
          DatabaseErrorFmt(SFieldTypeMismatch,
                           {field->DisplayName(), FieldTypeName(have), FieldTypeName(want)}, this);
        field->fieldNo_ = def->FieldNo();
        field->offset_ = 0;
        if (field->IsBlob()) ++blobFieldCount_;
      }
      field->Bind(true);
    } else {
      field->Bind(false);
      // Unbinding resets the field number to 0, where binding gave calculated fields -1.
      field->fieldNo_ = 0;
    }
  }
}

// ---- field data ----

namespace {

// A field's value in its client form: read natively, then converted. Kept out of the native read, the
// one grids and loops over a result make.
[[gnu::noinline]] bool GetClientFieldData(TDataSet& dataSet, TField* field, Byte* buffer) {
  // At least one byte is allocated, so a field of size zero still has a valid buffer.
  std::vector<Byte> native(static_cast<std::size_t>(std::max(field->DataSize(), 1)));
  if (!dataSet.GetFieldData(field, native.data())) return false;
  dataSet.DataConvert(field, native.data(), buffer, false);
  return true;
}

}  // namespace

bool TDataSet::GetFieldData(TField* field, Byte* buffer, bool nativeFormat) {
  // An inactive dataset has no field data to give.
  if (state_ == dsInactive) return false;
  if (nativeFormat || buffer == nullptr) return GetFieldData(field, buffer);
  return GetClientFieldData(*this, field, buffer);
}

void TDataSet::SetFieldData(TField* field, const Byte* buffer, bool nativeFormat) {
  if (nativeFormat || buffer == nullptr) {
    SetFieldData(field, buffer);
    return;
  }
  // The client value is converted into a temporary native buffer before it is stored.
  std::vector<Byte> native(static_cast<std::size_t>(std::max(field->DataSize(), 1)));
  DataConvert(field, buffer, native.data(), true);
  SetFieldData(field, native.data());
}

void TDataSet::DataConvert(TField* field, const Byte* source, Byte* dest, bool toNative) {
  const TFieldType type = field->DataType();
  if (IsClientConverted(type)) {
    if (toNative) {
      TDateTime value;
      std::memcpy(&value, source, sizeof value);
      const TTimeStamp stamp = DateTimeToTimeStamp(value);
      if (type == ftDate) {
        // A native date keeps only the timestamp's day part, a time only its time part, and a
        // date-time the total milliseconds as a double.
        std::memcpy(dest, &stamp.Date, sizeof stamp.Date);
      } else if (type == ftTime) {
        std::memcpy(dest, &stamp.Time, sizeof stamp.Time);
      } else {
        const double msecs = static_cast<double>(TimeStampToMSecs(stamp));
        std::memcpy(dest, &msecs, sizeof msecs);
      }
    } else {
      TTimeStamp stamp;
      if (type == ftDate) {
        std::memcpy(&stamp.Date, source, sizeof stamp.Date);
        stamp.Time = 0;
      } else if (type == ftTime) {
        stamp.Date = DateDelta;
        std::memcpy(&stamp.Time, source, sizeof stamp.Time);
      } else {
        double msecs;
        std::memcpy(&msecs, source, sizeof msecs);
        // Damaged or out-of-range values read as 0 rather than failing the whole read.
        if (msecs >= 0 && msecs < 9.0e15)
          stamp = MSecsToTimeStamp(static_cast<Int64>(msecs < 0 ? msecs - 0.5 : msecs + 0.5));
        else
          stamp = TTimeStamp{0, 0};
      }
      TDateTime value = 0;
      // A stamp that TimeStampToDateTime rejects also reads as 0.
      try {
        value = TimeStampToDateTime(stamp);
      } catch (const Exception&) {
        value = 0;
      }
      std::memcpy(dest, &value, sizeof value);
    }
    return;
  }
  if (type == ftWideString || type == ftFixedWideChar) {
    // Units up to and including the terminating zero, never more than the field holds.
    const int maxUnits = field->DataSize() / 2;
    int units = 0;
    while (units < maxUnits - 1) {
      char16_t c;
      std::memcpy(&c, source + units * 2, 2);
      if (c == 0) break;
      ++units;
    }
    std::memcpy(dest, source, static_cast<std::size_t>(units) * 2);
    const char16_t zero = 0;
    std::memcpy(dest + units * 2, &zero, 2);
    return;
  }
  const int size = ClientSize(field);
  // Every other type is a plain copy of its client size.
  if (size > 0) std::memcpy(dest, source, static_cast<std::size_t>(size));
}

// The base dataset has no blob streams and returns null.
std::unique_ptr<TStream> TDataSet::CreateBlobStream(TField* /*field*/, TBlobStreamMode /*mode*/) { return nullptr; }

// ---- searching ----

bool TDataSet::Locate(const AnsiString& /*keyFields*/, const Variant& /*keyValues*/, TLocateOptions /*options*/) {
  // The base search finds nothing, and Lookup likewise returns Null.
  return false;
}

Variant TDataSet::Lookup(const AnsiString& /*keyFields*/, const Variant& /*keyValues*/,
                         const AnsiString& /*resultFields*/) {
  return Null();
}
