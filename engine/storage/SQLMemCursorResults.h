// The outcomes a cursor's record operations leave in its ResultCode, shared by the local cursor that
// sets them and the dataset that turns them into its messages. 0 is success; the numbers are fixed.
#pragma once
#include "vcl/rtl/SysTypes.h"

namespace SQLMemCursorResult {

inline constexpr Integer Ok = 0;
inline constexpr Integer InsertRefused = -1;     // the record was not added (a key or a constraint refused it)
inline constexpr Integer UpdateFailed = -2;      // the record was not changed
inline constexpr Integer DeleteFailed = -3;      // the record was not deleted
inline constexpr Integer ModifiedByOther = -5;   // another session changed the record meanwhile
inline constexpr Integer DeletedByOther = -7;    // another session deleted the record meanwhile
inline constexpr Integer ConstraintFailed = -8;  // a constraint refused the new values
// A temporary (result) cursor keeps no record to edit: the cancel that starts an edit answers this,
// and the dataset refuses the edit.
inline constexpr Integer TemporaryNoEdit = -9;
inline constexpr Integer TemporaryDelete = -10;   // a temporary cursor deletes nothing
inline constexpr Integer TemporaryDiscard = -11;  // a temporary cursor has no changes to discard

}  // namespace SQLMemCursorResult
