/*
 * Parses a SELECT statement, or a chain of SELECT blocks joined by UNION, EXCEPT, MINUS or
 * INTERSECT, and then builds a tree of TSQLMemAO operators from the result. TSQLMemSQLSelect reads
 * its clauses in a fixed order (TOP, select list, INTO, FROM with joins and sub-queries, WHERE,
 * GROUP BY, HAVING, ORDER BY) into its own fields. BuildFromParse turns those fields into a source
 * or join tree, then grouping, TOP, the select list and sorting, and pushes the conditions down
 * into it. Sources opened early to resolve aliases wait in openedSources_, and SourceOperator
 * hands each one back once. TSQLMemSQLUnion parses the blocks into a binary tree of
 * TSQLMemQueryExprNode, where INTERSECT binds tighter than UNION or EXCEPT, and builds a
 * TSQLMemAOUnion tree over the blocks' own trees.
 */
#include "engine/sql/SQLMemSelect.h"

#include "engine/sql/SQLMemNestedQuery.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <utility>

#include "engine/foundation/SQLMemArrays.h"
#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/sql/SQLMemExpression.h"
#include "engine/sql/SQLMemRelationalAlgebraGroupBy.h"
#include "engine/sql/SQLMemRelationalAlgebraPlanning.h"
#include "engine/sql/SQLMemRelationalAlgebraTable.h"
#include "engine/sql/SQLMemRelationalAlgebraUnion.h"

namespace {

// The token kinds that may start a table, database or ORDER BY name. Because tktReservedWord is in
// the set, a reserved word is read as a name wherever this set is tested.
constexpr TTokenKinds kNameOrWord = {tktString, tktQuotedString, tktBracketedString, tktBackQuotedString,
                                     tktReservedWord};

// HAVING filters groups; a block without aggregation has none.
constexpr char kHavingWithoutAggregationText[] =
    "HAVING needs GROUP BY or an aggregate in the select list at line %d, column %d";

// Only the first character is tested: an ASCII letter, an underscore or any byte of 0x80 or above
// passes. So "x1" passes, while "*" or "1x" fails and is not taken as an alias.
bool IsIdentifierText(const AnsiString& text) {
  if (text.empty()) return false;
  const auto c = static_cast<unsigned char>(text[0]);
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}

// The value of a tktInt token when it fits an Integer.
bool IntegerOfToken(const TToken& token, Integer& value) {
  // On failure, value is left as it was and the caller raises its own error.
  const AnsiString& text = token.Text;
  Int64 v = 0;
  // A hex literal is taken as "0x" or "$" and then digits, so "$FF" gives 255. starts_with
  // guarantees that text[0] exists.
  if (text.starts_with("0x") || text.starts_with("$")) {
    const std::string_view digits = std::string_view(text).substr(text[0] == '$' ? 1 : 2);
    // Fifteen hex digits are at most 60 bits, so an Int64 cannot overflow here. A 16-digit literal
    // is refused rather than wrapped.
    if (digits.empty() || digits.size() > 15) return false;
    v = HexToInt64(digits);
  } else {
    // The whole text must be consumed: "12abc" stops at "a" and fails, as does any value out of
    // Int64 range.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return false;
  }
  // A negative value, or one above the largest Integer, fails rather than being truncated by the
  // cast.
  if (v < 0 || v > std::numeric_limits<Integer>::max()) return false;
  value = static_cast<Integer>(v);
  return true;
}

}  // namespace

// ---------------------------------------------------------------- TSQLMemTableReference

TSQLMemTableReference::TSQLMemTableReference() = default;
TSQLMemTableReference::~TSQLMemTableReference() = default;

// Folds this reference into a join node in place: the previous content (a table, a sub-query or an
// earlier join) becomes Left and right becomes Right. ParseTableReference calls this again on the
// same reference for each join, so "a JOIN b JOIN c" becomes ((a JOIN b) JOIN c), left-deep. Every
// field is swapped with a fresh object; a field missing from this list would stay on the join node
// instead of moving to Left.
void TSQLMemTableReference::MakeJoin(std::unique_ptr<TSQLMemTableReference> right, Byte joinType,
                                     std::unique_ptr<TSQLMemExpression> onCondition,
                                     std::vector<AnsiString> usingFields, bool natural) {
  // The present content moves into Left; this reference keeps the fresh one's empty fields.
  auto left = std::make_unique<TSQLMemTableReference>();
  std::swap(left->Kind, Kind);
  std::swap(left->SessionName, SessionName);
  std::swap(left->DatabaseName, DatabaseName);
  std::swap(left->TableName, TableName);
  std::swap(left->SubQuerySQL, SubQuerySQL);
  std::swap(left->SubQuery, SubQuery);
  std::swap(left->Alias, Alias);
  std::swap(left->Password, Password);
  std::swap(left->InMemory, InMemory);
  std::swap(left->Natural, Natural);
  std::swap(left->JoinType, JoinType);
  std::swap(left->Left, Left);
  std::swap(left->Right, Right);
  std::swap(left->UsingFields, UsingFields);
  std::swap(left->OnCondition, OnCondition);
  // After the swaps this node holds default table fields (names, alias, password, session), and
  // only the join fields are set below.
  Kind = kJoin;
  Left = std::move(left);
  Right = std::move(right);
  JoinType = joinType;
  OnCondition = std::move(onCondition);
  UsingFields = std::move(usingFields);
  Natural = natural;
}

// ---------------------------------------------------------------- TSQLMemSQLSelect

TSQLMemSQLSelect::TSQLMemSQLSelect(TSQLMemLexer& lexer, const TSQLMemSQLContext& context)
    : TSQLMemSQLCursorCommand(lexer, context) {}

// The select list is emptied first: its expressions go before the FROM list and the conditions.
TSQLMemSQLSelect::~TSQLMemSQLSelect() { SelectList.clear(); }

// The expression reads from the same lexer. ReadCurrentToken then takes token_ up from where the
// expression stopped, which every caller needs before testing the next clause word.
std::unique_ptr<TSQLMemExpression> TSQLMemSQLSelect::ParseCondition() {
  auto condition = NewExpression();
  condition->ParseCondition(lexer_);  // its aliases are resolved once the sources are known
  ReadCurrentToken();
  return condition;
}

// Each optional clause is tested with IsWord and skipped when absent. A clause out of order, such
// as WHERE after ORDER BY, is left unread for the caller, and TSQLMemSQLUnion::Parse then meets it
// at ExpectStatementEnd.
void TSQLMemSQLSelect::Parse() {
  ReadNextToken();  // past SELECT
  if (IsWord("ALL")) {
    ReadNextToken();
  } else if (IsWord("DISTINCT")) {
    Distinct = true;
    ReadNextToken();
  }
  if (IsWord("TOP")) ParseTop();
  ParseSelectList();
  if (IsWord("INTO")) ParseInto();
  // FROM is required: "SELECT 1" fails here.
  if (!IsWord("FROM")) TokenExpectedError(SQLMemCode::SQLSelectParseFromExpected, "FROM");
  ParseFrom();
  // INTO is accepted only between the select list and FROM. An INTO after the FROM list is refused
  // with its own code.
  if (IsWord("INTO"))
    SQLMemError(SQLMemCode::SQLSelectParseIntoBeforeFrom, SQLMemIntoBeforeFrom, {token_.LineNum, token_.ColumnNum});
  if (IsWord("WHERE")) {
    ReadNextToken();
    Where = ParseCondition();
  }
  if (IsWord("GROUP")) {
    ReadNextToken();
    if (!IsWord("BY")) TokenExpectedError(SQLMemCode::SQLSelectParseGroupByExpected, "BY");
    ReadNextToken();
    ParseFieldList(GroupBy);
  }
  if (IsWord("HAVING")) {
    // The HAVING token is copied so that the error below points at the keyword, not at the end of
    // the condition.
    const TToken having = token_;
    ReadNextToken();
    Having = ParseCondition();
    // Without aggregation there are no groups for HAVING to filter; it is refused instead of dropped.
    if (!NeedsAggregation())
      SQLMemError(SQLMemCode::HavingWithoutAggregation, kHavingWithoutAggregationText,
                  {having.LineNum, having.ColumnNum});
  }
  if (IsWord("ORDER")) ParseOrderBy();
}

// "TOP n" sets TopCount. "TOP n, m" also sets TopFirstRow, so "TOP 10, 5" gives TopCount 10 and
// TopFirstRow 5, later passed as SetTop(5, 10). Both must be non-negative and fit an Integer, and
// hex forms are allowed.
void TSQLMemSQLSelect::ParseTop() {
  ExpectNextToken({tktInt}, SQLMemCode::SQLSelectParseTopIntegerExpectedCount, SQLMemIntegerExpected);
  if (!IntegerOfToken(token_, TopCount))
    TokenError(SQLMemCode::SQLSelectParseTopIntegerExpectedCount, SQLMemIntegerExpected);
  ReadNextToken();
  if (token_.TokenType != tktComma) return;
  ExpectNextToken({tktInt}, SQLMemCode::SQLSelectParseTopIntegerExpectedFirstRow, SQLMemIntegerExpected);
  if (!IntegerOfToken(token_, TopFirstRow))
    TokenError(SQLMemCode::SQLSelectParseTopIntegerExpectedFirstRow, SQLMemIntegerExpected);
  ReadNextToken();
}

// Decides whether a bare token after an item is an alias. Reserved words are their own token kind
// and fall to default, so in "SELECT a FROM t" the word FROM is never taken as the alias of a.
bool TSQLMemSQLSelect::IsAliasToken() const {
  switch (token_.TokenType) {
    case tktQuotedString:
    case tktBracketedString:
    case tktBackQuotedString: return true;
    case tktString: return IsIdentifierText(token_.Text);
    default: return false;
  }
}

// After AS a name is required and code is raised without one. Without AS an alias is optional, and
// alias stays unchanged when none follows.
void TSQLMemSQLSelect::ParseAlias(AnsiString& alias, TSQLMemErrorCode code) {
  if (IsWord("AS")) {
    ExpectNextToken(kNameTokens, code, SQLMemFieldPseudonymExpected);
    alias = token_.Text;
    ReadNextToken();
  } else if (IsAliasToken()) {
    alias = token_.Text;
    ReadNextToken();
  }
}

// A lone "*" ends the list at once. "SELECT *, a" therefore leaves the comma, and Parse fails at
// its FROM check.
void TSQLMemSQLSelect::ParseSelectList() {
  if (token_.TokenType == tktString && token_.Text == "*") {
    SelectAll = true;
    ReadNextToken();
    return;
  }
  for (;;) {
    // "t.*" is caught first by looking ahead, because the expression parser would otherwise read
    // the name alone.
    if (ParseAllColumnsOf()) {
      if (token_.TokenType != tktComma) break;
      if (!ReadNextToken()) EndOfCommandError(SQLMemCode::UnexpectedEndOfCommand);
      continue;
    }
    auto expression = NewExpression();
    expression->ParseValueExpression(lexer_);
    if (expression->IsEmpty())
      TokenError(SQLMemCode::SQLSelectParseSelectListExpressionExpected, SQLMemExpressionExpected);
    ReadCurrentToken();
    TSQLMemSelectListItem item;
    // A plain field keeps only its table and field names, and the parsed expression is dropped at
    // the end of the loop. A "*" field name marks the item as all columns.
    if (expression->IsField()) {
      expression->GetFieldName(item.TableName, item.FieldName);
      item.AllColumns = item.FieldName == "*";
    } else {
      item.IsExpression = true;
    }
    ParseAlias(item.Alias, SQLMemCode::SQLSelectParseParseAlias);
    if (item.IsExpression) {
      item.Expression = std::move(expression);
      // An unaliased computed item gets a unique generated name from the "Expr" base.
      if (item.Alias.empty()) item.GeneratedName = MakeUniqueName("Expr");
    }
    SelectList.push_back(std::move(item));
    if (token_.TokenType != tktComma) break;
    // A trailing comma at the end of the command is reported as an unexpected end.
    if (!ReadNextToken()) EndOfCommandError(SQLMemCode::UnexpectedEndOfCommand);
  }
}

// Peeks two tokens past the name for "." and "*" by moving the lexer's index. On a mismatch the
// index and token_ go back to the name, so the caller's expression parse sees it again. On a match
// token_ still holds the name, and ReadNextToken moves past the "*".
bool TSQLMemSQLSelect::ParseAllColumnsOf() {
  if (!IsName()) return false;
  TToken dot;
  TToken star;
  const Integer start = lexer_.GetTokenIndex();
  if (!lexer_.SetTokenIndex(start + 1, dot) || dot.TokenType != tktDot || !lexer_.SetTokenIndex(start + 2, star) ||
      star.TokenType != tktString || star.Text != "*") {
    lexer_.SetTokenIndex(start, token_);
    return false;
  }
  TSQLMemSelectListItem item;
  item.TableName = token_.Text;
  item.AllColumns = true;
  ReadNextToken();
  ParseAlias(item.Alias, SQLMemCode::SQLSelectParseParseAlias);
  SelectList.push_back(std::move(item));
  return true;
}

// ParseTableName leaves its result in TableName and DatabaseName. These are copied to the INTO
// fields and then emptied so that they don't stay on the command.
void TSQLMemSQLSelect::ParseInto() {
  ExpectNextToken(kNameOrWord, SQLMemCode::SQLSelectParseIntoTableNameExpected, SQLMemTableNameExpected);
  ParseTableName();
  IntoTableName = TableName;
  IntoDatabaseName = DatabaseName;
  TableName.clear();
  DatabaseName.clear();
}

// Reads comma-separated entries, each of which may carry its own chain of joins. The first entry
// and later entries raise different codes, and every entry must start with a name, a word or "(".
void TSQLMemSQLSelect::ParseFrom() {
  ReadNextToken();  // past FROM
  TSQLMemErrorCode startCode = SQLMemCode::SQLSelectParseFromFirstTableExpected;
  TSQLMemErrorCode failCode = SQLMemCode::SQLSelectParseFromFirstTableInvalid;
  for (;;) {
    if (AtEnd() || !(kNameOrWord.Contains(token_.TokenType) || token_.TokenType == tktLeftParenthesis))
      TokenError(startCode, SQLMemTableNameExpected);
    auto ref = std::make_unique<TSQLMemTableReference>();
    if (!ParseTableReference(*ref)) TokenError(failCode, SQLMemTableNameExpected);
    FromList.push_back(std::move(ref));
    if (token_.TokenType != tktComma) break;
    ReadNextToken();
    startCode = SQLMemCode::SQLSelectParseFromNextTableExpected;
    failCode = SQLMemCode::SQLSelectParseFromNextTableInvalid;
  }
}

// ParseJoin returns false only when no join begins, so the loop ends after the last JOIN clause.
bool TSQLMemSQLSelect::ParseTableReference(TSQLMemTableReference& ref) {
  if (!ParsePrimaryReference(ref)) return false;
  while (ParseJoin(ref)) {
  }
  return true;
}

// Returns false without reading anything when the token cannot start a reference. A "(" followed
// by SELECT is a sub-query. Any other "(" wraps a whole reference, joins included, parsed into
// this same ref.
bool TSQLMemSQLSelect::ParsePrimaryReference(TSQLMemTableReference& ref) {
  if (AtEnd()) return false;
  if (token_.TokenType == tktLeftParenthesis) {
    TToken next;
    lexer_.PeekNextToken(next);
    if (TokenIsWord(next, "SELECT")) {
      ParseSubQuery(ref);
      return true;
    }
    ReadNextToken();
    if (!ParseTableReference(ref))
      TokenError(SQLMemCode::SQLSelectParsePrimaryReferenceFieldNameExpected, SQLMemFieldNameExpected);
    if (token_.TokenType == tktRightParenthesis) ReadNextToken();
    return true;
  }
  if (!kNameOrWord.Contains(token_.TokenType)) return false;
  ref.Kind = TSQLMemTableReference::kTable;
  // The MEMORY prefix names the in-memory database explicitly. A table name must follow it.
  if (IsWord("MEMORY")) {
    ref.InMemory = true;
    ref.DatabaseName = "MEMORY";
    if (!ReadNextToken()) EndOfCommandError(SQLMemCode::UnexpectedEndOfCommand);
    if (!kNameOrWord.Contains(token_.TokenType))
      TokenError(SQLMemCode::SQLSelectParseTableNameExpected, SQLMemTableNameExpected);
  } else {
    ref.InMemory = context_.InMemory;
    ref.DatabaseName = context_.DatabaseName;
  }
  ref.TableName = token_.Text;
  ReadNextToken();
  // "sales.orders" gives DatabaseName "sales" and TableName "orders". When the token after the dot
  // is not a name, the dot is left unread.
  if (token_.TokenType == tktDot) {
    TToken next;
    lexer_.PeekNextToken(next);
    if (kNameTokens.Contains(next.TokenType)) {
      ref.DatabaseName = ref.TableName;
      ReadNextToken();
      ref.TableName = token_.Text;
      ReadNextToken();
    }
  }
  ParseAlias(ref.Alias, SQLMemCode::SQLSelectParsePrimaryReferenceParseAlias);
  if (IsWord("PASSWORD")) {
    ExpectNextToken({tktQuotedString}, SQLMemCode::SQLSelectParsePrimaryReferenceQuotedPasswordExpected,
                    SQLMemQuotedPasswordExpected);
    ref.Password = token_.Text;
    ReadNextToken();
  }
  // The context's session is inherited only when the table lives in the context's database.
  if (context_.DatabaseName == ref.DatabaseName) ref.SessionName = context_.SessionName;
  return true;
}

// CopyParenthesisedText collects the raw text of the parenthesised sub-query, which is kept as SQL
// text for TSQLMemNestedQuery to run. When no ")" closes it, a copy of at most one token (only
// SELECT) is reported as a sub-query error, and any other copy as a missing parenthesis.
void TSQLMemSQLSelect::ParseSubQuery(TSQLMemTableReference& ref) {
  ref.Kind = TSQLMemTableReference::kSubQuery;
  ref.InMemory = context_.InMemory;
  ref.DatabaseName = context_.DatabaseName;
  ref.SessionName = context_.SessionName;
  TParenthesisedText subQuery = CopyParenthesisedText(lexer_);
  if (!subQuery.Closed) {
    if (subQuery.TokenCount <= 1)  // nothing after SELECT
      SQLMemError(SQLMemCode::SQLSelectParseSubQueryErrorParsingSubQuery, SQLMemErrorParsingSubQuery, {subQuery.Text});
    SQLMemError(SQLMemCode::SQLSelectParseSubQueryMissingCloseParen, SQLMemMissingCloseParen,
                {subQuery.Last.LineNum, subQuery.Last.ColumnNum});
  }
  // Both are set to the closing parenthesis, so the following ReadNextToken continues after it.
  token_ = lastRead_ = subQuery.Last;  // the closing ")"
  ref.SubQuerySQL = std::move(subQuery.Text);
  // The sub-query runs live: a result that is a table's own cursor is read without a copy of its own.
  ref.SubQuery = std::make_shared<TSQLMemNestedQuery>(ref.SubQuerySQL, context_, true);
  ReadNextToken();  // past ")"
  ParseAlias(ref.Alias, SQLMemCode::SQLSelectParseSubQueryParseAlias);
}

// Accepts CROSS JOIN, an optional NATURAL, then optionally INNER, LEFT, RIGHT or FULL with an
// optional OUTER, then JOIN. A plain JOIN is inner. Once any join word has been read, a missing
// JOIN is an error instead of returning false; for example "LEFT OUTER JOIN b" gives kLeft.
bool TSQLMemSQLSelect::ParseJoin(TSQLMemTableReference& ref) {
  struct TJoinWord {
    const char* word;
    TSQLMemErrorCode code;
    Byte type;
  };
  static constexpr TJoinWord kKinds[] = {
      {"INNER", SQLMemCode::SQLSelectParseJoinAfterInner, TSQLMemTableReference::kInner},
      {"LEFT", SQLMemCode::SQLSelectParseJoinAfterLeft, TSQLMemTableReference::kLeft},
      {"RIGHT", SQLMemCode::SQLSelectParseJoinAfterRight, TSQLMemTableReference::kRight},
      {"FULL", SQLMemCode::SQLSelectParseJoinAfterFull, TSQLMemTableReference::kFull}};
  // Each join word is followed by another word.
  auto joinWord = [&](TSQLMemErrorCode code) { ExpectNextToken({tktReservedWord}, code, SQLMemUnexpectedToken); };
  bool natural = false;
  bool wordRead = false;
  Byte type = TSQLMemTableReference::kInner;
  // CROSS skips the NATURAL and kind words, so "CROSS LEFT JOIN" fails at the JOIN check.
  if (IsWord("CROSS")) {
    type = TSQLMemTableReference::kCross;
    joinWord(SQLMemCode::SQLSelectParseJoinJoinWordAfterCross);
    wordRead = true;
  } else {
    if (IsWord("NATURAL")) {
      natural = true;
      joinWord(SQLMemCode::SQLSelectParseJoinJoinWordAfterNatural);
      wordRead = true;
    }
    for (const TJoinWord& kind : kKinds) {
      if (!IsWord(kind.word)) continue;
      type = kind.type;
      joinWord(kind.code);
      wordRead = true;
      if (IsWord("OUTER")) joinWord(SQLMemCode::SQLSelectParseJoinJoinWordAfterOuter);
      break;
    }
  }
  if (!IsWord("JOIN")) {
    if (wordRead) TokenExpectedError(SQLMemCode::SQLSelectParseJoinJoinExpected, "JOIN");
    return false;
  }
  ReadNextToken();
  auto right = std::make_unique<TSQLMemTableReference>();
  if (!ParsePrimaryReference(*right)) TokenError(SQLMemCode::SQLSelectParseTableNameExpected, SQLMemTableNameExpected);
  std::unique_ptr<TSQLMemExpression> on;
  std::vector<AnsiString> usingFields;
  // ON and USING are both optional. Without either, the join has no condition and no using fields.
  if (IsWord("ON")) {
    ReadNextToken();
    on = ParseCondition();
  } else if (IsWord("USING")) {
    ReadNextToken();
    if (token_.TokenType != tktLeftParenthesis) TokenExpectedError(SQLMemCode::SQLSelectParseJoinTokenExpected, "(");
    ReadNextToken();
    ParseNameList(usingFields);
    if (token_.TokenType == tktRightParenthesis) ReadNextToken();
  }
  // The reference parsed so far moves into Left, which keeps the chain left-deep.
  ref.MakeJoin(std::move(right), type, std::move(on), std::move(usingFields), natural);
  return true;
}

// "ORDER BY INDEX name" sorts by a named index and takes no field list. Otherwise one or more sort
// items follow, and each later item must start with a name, a word or an integer.
void TSQLMemSQLSelect::ParseOrderBy() {
  ReadNextToken();
  if (!IsWord("BY")) TokenExpectedError(SQLMemCode::SQLSelectParseOrderByByExpected, "BY");
  ReadNextToken();
  if (IsWord("INDEX")) {
    ReadNextToken();
    if (!IsName()) TokenError(SQLMemCode::SQLSelectParseOrderByUnexpectedTokenIndexName, SQLMemUnexpectedToken);
    SortIndexName = token_.Text;
    ReadNextToken();
    return;
  }
  if (!ParseSortSpecification()) TokenError(SQLMemCode::SQLSelectParseFieldNameExpected, SQLMemFieldNameExpected);
  while (token_.TokenType == tktComma) {
    if (!ReadNextToken()) EndOfCommandError(SQLMemCode::UnexpectedEndOfCommand);
    if (!(kNameOrWord.Contains(token_.TokenType) || token_.TokenType == tktInt))
      TokenError(SQLMemCode::SQLSelectParseOrderByUnexpectedTokenNextItem, SQLMemUnexpectedToken);
    if (!ParseSortSpecification()) TokenError(SQLMemCode::SQLSelectParseFieldNameExpected, SQLMemFieldNameExpected);
  }
}

// An integer gives a column position in FieldNo, and "t.f" gives TableName t and FieldName f. ASC
// or DESC must come before NOCASE, so "f NOCASE DESC" leaves DESC unread. Returns false without
// reading when the token fits neither form.
bool TSQLMemSQLSelect::ParseSortSpecification() {
  TSQLMemSortSpecification spec;
  if (token_.TokenType == tktInt) {
    if (!IntegerOfToken(token_, spec.FieldNo))
      TokenError(SQLMemCode::SQLSelectParseFieldNameExpected, SQLMemFieldNameExpected);
    ReadNextToken();
  } else if (kNameOrWord.Contains(token_.TokenType)) {
    spec.FieldName = token_.Text;
    ReadNextToken();
    if (token_.TokenType == tktDot) {
      if (!ReadNextToken()) EndOfCommandError(SQLMemCode::UnexpectedEndOfCommand);
      if (!kNameOrWord.Contains(token_.TokenType))
        TokenError(SQLMemCode::SQLSelectParseSortSpecificationUnexpectedToken, SQLMemUnexpectedToken);
      spec.TableName = std::move(spec.FieldName);
      spec.FieldName = token_.Text;
      ReadNextToken();
    }
  } else {
    return false;
  }
  if (IsWord("ASC") || IsWord("DESC")) {
    spec.Descending = IsWord("DESC");
    ReadNextToken();
  }
  if (IsWord("NOCASE")) {
    spec.CaseInsensitive = true;
    ReadNextToken();
  }
  OrderBy.push_back(std::move(spec));
  return true;
}

// Aggregation means a GROUP BY list or an aggregate inside a computed select item. Plain fields
// have no Expression and never count, and "SELECT *" without GROUP BY never aggregates.
bool TSQLMemSQLSelect::NeedsAggregation() const {
  if (GroupBy.Count() > 0) return true;
  if (SelectAll) return false;
  for (const TSQLMemSelectListItem& item : SelectList)
    if (item.Expression != nullptr && item.Expression->ContainsAggregate()) return true;
  return false;
}

// Lists the table and sub-query leaves of all FROM entries, depth first and left before right.
// Entries are pushed in reverse so the first one pops first; "FROM a JOIN b, c" gives [a, b, c].
// ResolveConditionAliases walks the same order.
std::vector<const TSQLMemTableReference*> TSQLMemSQLSelect::SourceEntries() const {
  std::vector<const TSQLMemTableReference*> entries;
  std::vector<const TSQLMemTableReference*> pending;
  for (auto ref = FromList.rbegin(); ref != FromList.rend(); ++ref) pending.push_back(ref->get());
  while (!pending.empty()) {
    const TSQLMemTableReference* ref = pending.back();
    pending.pop_back();
    if (ref->Kind != TSQLMemTableReference::kJoin) {
      entries.push_back(ref);
      continue;
    }
    pending.push_back(ref->Right.get());
    pending.push_back(ref->Left.get());
  }
  return entries;
}

// An operator opened earlier for this reference is moved out and returned. Its slot is left null,
// so a second call for the same reference builds a new operator. A table reference without a
// database name falls back to the context's database.
std::unique_ptr<TSQLMemAO> TSQLMemSQLSelect::SourceOperator(const TSQLMemTableReference& ref, bool live) {
  for (auto& [opened, source] : openedSources_)
    if (opened == &ref && source != nullptr) return std::move(source);
  std::unique_ptr<TSQLMemAOTable> table;
  if (ref.Kind == TSQLMemTableReference::kSubQuery) {
    TSQLMemSQLContext context = context_;
    context.RequestLive = live;
    table = std::make_unique<TSQLMemAOTable>(context, ref.SubQuerySQL, ref.Alias, ref.SubQuery);
    // A kept block's sub-query operator is held with the statement's query (when it has it).
    if (keeper_ != nullptr) table->SaveState();
  } else {
    table = std::make_unique<TSQLMemAOTable>(ref.DatabaseName.empty() ? context_.DatabaseName : ref.DatabaseName,
                                             live, ref.InMemory, ref.Alias, ref.TableName, ref.SessionName,
                                             context_.SourceTables);
  }
  // A kept block's run holds it for the next run, under the entry's number.
  if (keeper_ != nullptr && table->StateSaved()) {
    // The entry's number is its position in SourceEntries, so c in "a JOIN b, c" is held as 2.
    const std::vector<const TSQLMemTableReference*> entries = SourceEntries();
    const auto entry = std::find(entries.begin(), entries.end(), &ref);
    if (entry != entries.end()) table->HoldIn(*keeper_, static_cast<Integer>(entry - entries.begin()));
  }
  return table;
}

// Works only when some plain field in the select list has an alias; computed items and "*" items
// don't count. It then opens every source to learn its columns. Each condition's ResolveAliases
// receives a test that answers whether a name is a column of any opened source.
void TSQLMemSQLSelect::ResolveConditionAliases(bool oneSource) {
  if (SelectAll) return;
  const bool anyAlias = std::any_of(SelectList.begin(), SelectList.end(), [](const TSQLMemSelectListItem& item) {
    return item.Expression == nullptr && !item.AllColumns && !item.Alias.empty();
  });
  if (!anyAlias) return;
  // The FROM entries are opened now, in their order (and handed to the tree later), to learn their
  // columns; the joins' ON conditions are noted on the way.
  std::vector<TSQLMemTableReference*> pending;
  std::vector<TSQLMemExpression*> onConditions;
  for (auto ref = FromList.rbegin(); ref != FromList.rend(); ++ref) pending.push_back(ref->get());
  while (!pending.empty()) {
    TSQLMemTableReference* ref = pending.back();
    pending.pop_back();
    if (ref->Kind == TSQLMemTableReference::kJoin) {
      if (ref->OnCondition != nullptr) onConditions.push_back(ref->OnCondition.get());
      pending.push_back(ref->Right.get());
      pending.push_back(ref->Left.get());
      continue;
    }
    // A source is requested live only when it is the statement's single source and RequestLive is
    // set, which matches BuildFromParse's own choice.
    openedSources_.emplace_back(ref, SourceOperator(*ref, oneSource && RequestLive));
  }
  const TSQLMemSourceColumnTest isSourceColumn = [this](const AnsiString& name) {
    return std::any_of(openedSources_.begin(), openedSources_.end(), [&](const auto& opened) {
      TSQLMemIntegerArray matches(0, 4, 64);
      return opened.second != nullptr && opened.second->FindColumns(name, AnsiString(), matches, false) > 0;
    });
  };
  if (Where != nullptr) Where->ResolveAliases(SelectList, isSourceColumn);
  if (Having != nullptr) Having->ResolveAliases(SelectList, isSourceColumn);
  for (TSQLMemExpression* on : onConditions) on->ResolveAliases(SelectList, isSourceColumn);
}

// Alias resolution runs first so that the sources it opened are reused by SourceOperator or
// BuildJoinTree. Among the later steps, WHERE is pushed down twice: once onto the bare sources,
// and again after the select list is set. HAVING is pushed onto the grouping operator. Any
// condition term still left after this is refused.
std::unique_ptr<TSQLMemAO> TSQLMemSQLSelect::BuildFromParse() {
  const bool aggregation = NeedsAggregation();
  const bool oneSource = FromList.size() == 1 && FromList[0]->Kind != TSQLMemTableReference::kJoin;
  ResolveConditionAliases(oneSource);
  std::unique_ptr<TSQLMemAO> root = oneSource ? SourceOperator(*FromList[0], RequestLive) : BuildJoinTree();
  // Only an ungrouped, non-live single source may return the table's own cursor as its result.
  if (oneSource && !aggregation && ResultMayBeSource && !RequestLive)
    if (auto* table = dynamic_cast<TSQLMemAOTable*>(root.get())) table->SetResultMayBeSource(true);
  // Terms the tree takes are removed from the condition, which the later IsEmpty checks depend on.
  if (Where != nullptr) PushDownConditions(*Where, *root, false);
  if (aggregation) root = std::make_unique<TSQLMemAOGroupBy>(std::move(root), &GroupBy);
  // TopCount below zero means that no TOP clause applies.
  if (TopCount >= 0) root->SetTop(TopFirstRow, TopCount);
  // The operator takes the expressions over, also when it fails.
  std::vector<TSQLMemSelectListItem> items = std::move(SelectList);
  SelectList.clear();
  // For "SELECT *" the select list is empty, and one all-columns item stands for it.
  if (SelectAll) {
    TSQLMemSelectListItem all;
    all.AllColumns = true;
    items.push_back(std::move(all));
  }
  ExpandStarsInFromOrder(items);
  root->SetSelectList(std::move(items), Distinct);
  if (aggregation && Having != nullptr) {
    PushDownConditions(*Having, *root, true);
    // A HAVING term the groups cannot test is refused, not dropped.
    if (!Having->IsEmpty()) {
      Having->CheckNoFields();
      SQLMemError(SQLMemCode::SelectSearchConditionNotApplicable, SQLMemSearchConditionNotApplicable);
    }
  }
  if (!OrderBy.empty() || !SortIndexName.empty()) root->SetOrderBy(OrderBy, SortIndexName);
  if (Where != nullptr && !Where->IsEmpty()) {
    // A WHERE tests the rows before grouping: never a group's column such as an aggregate's alias.
    PushDownConditions(*Where, aggregation ? *root->Left() : *root, false);
    // Whatever still remains after both passes is refused in the same way as HAVING.
    if (!Where->IsEmpty()) {
      Where->CheckNoFields();
      SQLMemError(SQLMemCode::SelectSearchConditionNotApplicable, SQLMemSearchConditionNotApplicable);
    }
  }
  return root;
}

// ---------------------------------------------------------------- TSQLMemSQLUnion

TSQLMemSQLUnion::TSQLMemSQLUnion(TSQLMemLexer& lexer, const TSQLMemSQLContext& context)
    : TSQLMemSQLCursorCommand(lexer, context) {}

TSQLMemSQLUnion::~TSQLMemSQLUnion() = default;

// ExpectStatementEnd rejects anything after the last block. The INTO target is then taken up from
// the blocks.
void TSQLMemSQLUnion::Parse() {
  Root = ParseExpression();
  ExpectStatementEnd();
  TakeOverInto();
}

// The node that holds the ALL and CORRESPONDING options becomes the operator node itself, so no
// extra node is made.
std::unique_ptr<TSQLMemQueryExprNode> TSQLMemSQLUnion::Combine(std::unique_ptr<TSQLMemQueryExprNode> left, Byte kind,
                                                              std::unique_ptr<TSQLMemQueryExprNode> options,
                                                              std::unique_ptr<TSQLMemQueryExprNode> right) {
  options->Kind = kind;
  options->Left = std::move(left);
  options->Right = std::move(right);
  return options;
}

// UNION, EXCEPT and MINUS associate to the left and bind looser than INTERSECT. "A UNION B
// INTERSECT C" gives UNION(A, INTERSECT(B, C)), and "A EXCEPT B UNION C" gives UNION(EXCEPT(A, B),
// C).
std::unique_ptr<TSQLMemQueryExprNode> TSQLMemSQLUnion::ParseExpression() {
  auto node = ParseTerm();
  for (;;) {
    Byte kind;
    if (IsWord("UNION")) {
      kind = TSQLMemQueryExprNode::kUnion;
    } else if (IsWord("EXCEPT") || IsWord("MINUS")) {
      kind = TSQLMemQueryExprNode::kExcept;
    } else {
      return node;
    }
    ReadNextToken();
    auto options = std::make_unique<TSQLMemQueryExprNode>();
    ParseSetOptions(*options);
    auto right = ParseTerm();
    node = Combine(std::move(node), kind, std::move(options), std::move(right));
  }
}

std::unique_ptr<TSQLMemQueryExprNode> TSQLMemSQLUnion::ParseTerm() {
  auto node = ParsePrimary();
  while (IsWord("INTERSECT")) {
    ReadNextToken();
    auto options = std::make_unique<TSQLMemQueryExprNode>();
    ParseSetOptions(*options);
    auto right = ParsePrimary();
    node = Combine(std::move(node), TSQLMemQueryExprNode::kIntersect, std::move(options), std::move(right));
  }
  return node;
}

// Each block's Parse stops at the first word it does not know, such as UNION or a ")", which
// leaves that word for the loops above.
std::unique_ptr<TSQLMemQueryExprNode> TSQLMemSQLUnion::ParsePrimary() {
  if (token_.TokenType == tktLeftParenthesis) {
    ReadNextToken();
    auto node = ParseExpression();
    if (token_.TokenType == tktRightParenthesis) ReadNextToken();
    return node;
  }
  if (!IsWord("SELECT")) TokenExpectedError(SQLMemCode::SQLUnionParsePrimarySelectExpected, "SELECT");
  auto node = std::make_unique<TSQLMemQueryExprNode>();
  node->Select = std::make_unique<TSQLMemSQLSelect>(lexer_, context_);
  node->Select->Parse();
  ReadCurrentToken();
  return node;
}

// Reads an optional ALL, then an optional CORRESPONDING with an optional BY and a name list.
// CORRESPONDING without BY leaves CorrespondingNames empty.
void TSQLMemSQLUnion::ParseSetOptions(TSQLMemQueryExprNode& node) {
  if (IsWord("ALL")) {
    node.All = true;
    ReadNextToken();
  }
  if (!IsWord("CORRESPONDING")) return;
  node.Corresponding = true;
  ReadNextToken();
  if (!IsWord("BY")) return;
  ReadNextToken();
  if (token_.TokenType != tktLeftParenthesis) TokenExpectedError(SQLMemCode::SQLUnionParseSetOptionsTokenExpected, "(");
  ReadNextToken();
  ParseNameList(node.CorrespondingNames);
  if (token_.TokenType == tktRightParenthesis) ReadNextToken();
}

// The stack is pushed right before left, so the left subtree is searched first, and blocks without
// INTO are skipped.
void TSQLMemSQLUnion::TakeOverInto() {
  // The first block with an INTO target, left before right.
  std::vector<TSQLMemQueryExprNode*> pending = {Root.get()};
  while (!pending.empty()) {
    TSQLMemQueryExprNode* node = pending.back();
    pending.pop_back();
    if (node == nullptr) continue;
    if (node->Select != nullptr) {
      if (node->Select->IntoTableName.empty()) continue;
      IntoTableName = node->Select->IntoTableName;
      IntoDatabaseName = node->Select->IntoDatabaseName;
      InMemory = node->Select->InMemory;
      return;
    }
    pending.push_back(node->Right.get());
    pending.push_back(node->Left.get());
  }
}

// A single block builds its own tree with the union's live flags. For a set operation, the
// rightmost block's ORDER BY and index name are taken to sort the combined result.
std::unique_ptr<TSQLMemAO> TSQLMemSQLUnion::BuildOperatorTree() {
  if (Root->Select != nullptr) {
    Root->Select->RequestLive = RequestLive;
    Root->Select->ResultMayBeSource = ResultMayBeSource;
    return Root->Select->BuildRunTree(true);
  }
  // An ORDER BY after the last block sorts the whole set operation.
  const TSQLMemQueryExprNode* last = Root.get();
  while (last->Select == nullptr) last = last->Right.get();
  // Copied first: a block that cannot be copied for the run gives its parts away to its tree.
  const std::vector<TSQLMemSortSpecification> orderBy = last->Select->OrderBy;
  const AnsiString sortIndexName = last->Select->SortIndexName;
  // A tree kept by an earlier run is returned as it is; only a fresh build gets the sort and
  // KeepPlan.
  if (std::unique_ptr<TSQLMemAO> planned = TakePlannedTree()) return planned;
  std::unique_ptr<TSQLMemAO> root = BuildSetOperation(*Root, last->Select.get());
  if (!orderBy.empty() || !sortIndexName.empty()) root->SetOrderBy(orderBy, sortIndexName);
  KeepPlan(*root);
  return root;
}

std::unique_ptr<TSQLMemAO> TSQLMemSQLUnion::BuildSetOperation(TSQLMemQueryExprNode& node,
                                                              const TSQLMemSQLSelect* sortedAbove) {
  // The argument is false only for the block whose ORDER BY is applied above, so that block does
  // not sort its own rows.
  if (node.Select != nullptr) return node.Select->BuildRunTree(node.Select.get() != sortedAbove);
  std::unique_ptr<TSQLMemAO> left = BuildSetOperation(*node.Left, sortedAbove);
  std::unique_ptr<TSQLMemAO> right = BuildSetOperation(*node.Right, sortedAbove);
  // Any kind other than INTERSECT or EXCEPT becomes a union.
  const Byte operation = node.Kind == TSQLMemQueryExprNode::kIntersect ? TSQLMemAOUnion::kIntersect
                         : node.Kind == TSQLMemQueryExprNode::kExcept  ? TSQLMemAOUnion::kExcept
                                                                       : TSQLMemAOUnion::kUnion;
  // The distinct flag is the opposite of ALL, so a plain UNION removes duplicates and UNION ALL
  // keeps them.
  auto op = std::make_unique<TSQLMemAOUnion>(std::move(left), std::move(right), operation, node.Corresponding,
                                             !node.All, node.CorrespondingNames);
  // A set operation under another is planned now, before the one above runs it; the top one once its
  // ORDER BY is set (KeepPlan).
  if (&node != Root.get() && CanRerun()) op->SavePlan();
  return op;
}
