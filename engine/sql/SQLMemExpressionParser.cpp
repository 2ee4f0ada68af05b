// The expression grammar: recursive descent with backtracking over the lexer's tokens. Every
// alternative notes the token index it starts from; one that fails returns nullptr after setting the
// index back, and the nodes it built are freed with their owning pointers. Errors are raised only where
// the grammar has committed (a function word was read, an operator consumed, a "(" opened).
#include <charconv>
#include <cstring>
#include <map>
#include <set>
#include <utility>

#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemTypes.h"
#include "engine/sql/SQLMemExprNodeAggregated.h"
#include "engine/sql/SQLMemExprNodeArithmetic.h"
#include "engine/sql/SQLMemExprNodeBLOB.h"
#include "engine/sql/SQLMemExprNodeCast.h"
#include "engine/sql/SQLMemExprNodeDate.h"
#include "engine/sql/SQLMemExprNodeIsNull.h"
#include "engine/sql/SQLMemExprNodeString.h"
#include "engine/sql/SQLMemExprNodeSubQuery.h"
#include "engine/sql/SQLMemExprNodeSystem.h"
#include "engine/sql/SQLMemExpression.h"
#include "engine/sql/SQLMemLexer.h"
#include "engine/sql/SQLMemSQLCommand.h"
#include "engine/storage/SQLMemCursor.h"
#include "vcl/rtl/AnsiStrings.h"

namespace {

using Node = std::unique_ptr<TSQLMemExprNode>;

// Pairs the text of a word or symbol with the operator code the parser builds for it. FindWord and
// FindSymbol scan these tables in order and take the first entry that matches.
struct TNamedCode {
  const char* word;
  Byte code;
};

// COUNT(*) is handled in ReadPrimary before this table is searched, so a COUNT found here is the
// count of a value.
constexpr TNamedCode kAggregates[] = {{"COUNT", opCount}, {"AVG", opAvg},         {"MAX", opMax},
                                      {"MIN", opMin},     {"SUM", opSum},         {"GROUP_CONCAT", opGroupConcat}};
// Several spellings share one code: CEIL and CEILING, POWER and POW, RANDOM and RAND, TRUNC and
// TRUNCATE. MOD here is the function form MOD(a, b) read by NumericFunction; the infix MOD is in
// kTermWords.
constexpr TNamedCode kNumericFunctions[] = {
    {"ABS", opAbs},      {"CEIL", opCeil},     {"CEILING", opCeil}, {"FLOOR", opFloor},     {"MOD", opMod},
    {"POWER", opPower},  {"POW", opPower},     {"RANDOM", opRandom}, {"RAND", opRandom},   {"ROUND", opRound},
    {"SIGN", opSign},    {"TRUNC", opTrunc},   {"TRUNCATE", opTrunc}, {"HEX", opHex},      {"CUMSUM", opCumSum},
    {"CUMPROD", opCumProd}};
// One-argument string functions, read on the string side by CaseOrTrim.
constexpr TNamedCode kCaseAndTrim[] = {
    {"UPPER", opUpper}, {"LOWER", opLower}, {"TRIM", opTrim}, {"LTRIM", opLTrim}, {"RTRIM", opRTrim}};
// Date-part words, read both as YEAR(x) and as EXTRACT(YEAR FROM x).
constexpr TNamedCode kDateParts[] = {
    {"YEAR", opYear},       {"QUARTER", opQuarter},     {"MONTH", opMonth},      {"DAY", opDay},
    {"WEEKDAY", opWeekDay}, {"DAYOFWEEK", opDayOfWeek}, {"DAYNAME", opDayName}, {"MONTHNAME", opMonthName},
    {"HOUR", opHour},       {"MINUTE", opMinute},       {"SECOND", opSecond},   {"MSECOND", opMSecond}};
// Operators of the one multiplicative level, written as symbols.
constexpr TNamedCode kTermSymbols[] = {{"*", opMultiply}, {"/", opDivide},      {"%", opMod},         {"&", opBitAnd},
                                       {"|", opBitOr},    {"<<", opShiftLeft}, {">>", opShiftRight}, {"^", opXor}};
// Word spellings of operators at the multiplicative level; they carry the same codes as the
// symbols above them.
constexpr TNamedCode kTermWords[] = {{"MOD", opMod}, {"SHL", opShiftLeft}, {"SHR", opShiftRight}, {"XOR", opXor}};
// Entries match on the whole text of one token, so "=" and "==" are separate entries that give the
// same code.
constexpr TNamedCode kComparisons[] = {{"=", opEqual},   {"==", opEqual},          {"<>", opNotEqual},
                                       {"!=", opNotEqual}, {">", opGreater},       {"<", opLess},
                                       {">=", opGreaterOrEqual}, {"<=", opLessOrEqual}};

// How deep conditions and values may nest (parentheses, function arguments, sub-conditions), counted
// in entries of Condition, Value and StringExpression that are open at once: a text in parentheses
// takes two per level, a number or condition one. Each entry holds a few frames of this recursive
// parser, and a program's stack (1 MB for the main thread on Windows) must hold them all.
constexpr Integer kMaxNesting = 200;
// How tall the tree may grow: OR and the operators of * / % & | << >> ^ chain to the left, so each
// one adds a level that evaluating and freeing the tree recurse through (a frame each, far smaller
// than the parser's). Counted as the levels of nesting plus the operators of the chains open.
constexpr Integer kMaxTreeHeight = 1000;
// Takes the limit that was hit, then the current token's line and column, in that order
// (NestingTooDeep).
constexpr char kNestingTooDeepText[] = "Expression nested too deeply (more than %d levels) at line %d, column %d";

// Letters, "_" and every byte from 0x80 up can start a name, so names that use non-ASCII bytes
// pass; digits and operator characters cannot.
bool IsIdentifierStart(char c) {
  const auto b = static_cast<unsigned char>(c);
  return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '_' || b >= 0x80;
}

// One parse over one lexer. It keeps a copy of the current token and backtracks by saving the
// lexer's token index (Mark) and setting it back (Restore). The caches parked_ and failedValues_
// are keyed by token index and last as long as the parser, so each parse call makes its own
// parser.
class TParser {
 public:
  // When the lexer has no current token, the text is cleared so that every word and symbol test
  // fails. The callers then check the token type for tktNone.
  TParser(TSQLMemExpression& expression, TSQLMemLexer& lexer) : expr_(expression), lexer_(lexer) {
    if (!lexer_.GetCurrentToken(tok_)) tok_.Text.clear();
  }

  // ParseCondition and ParseValueExpression read this to report a statement that ends before
  // anything can be parsed.
  const TToken& Token() const { return tok_; }

  // A whole condition: nothing found raises 30066.
  Node Condition() {
    // The level is counted before anything is read, so a condition nested in parentheses past the
    // limit raises at its first token.
    const TNesting nesting(*this);
    Node left = AndTerm();
    if (left == nullptr) BooleanExpected(SQLMemCode::ExpressionParserConditionBooleanExpectedFirst);
    // Gives back the height that the OR links added when Condition returns or unwinds.
    TChain chain(*this);
    while (IsWord("OR")) {
      chain.AddLink();
      Advance();
      Node right = AndTerm();
      if (right == nullptr) BooleanExpected(SQLMemCode::ExpressionParserConditionBooleanExpectedAfterOr);
      // OR chains to the left: a OR b OR c becomes OR(OR(a, b), c). Each OR therefore adds one
      // level to the tree, and chain.AddLink counts that level before the operator is read.
      left = std::make_unique<TSQLMemExprNodeBoolean>(opOr, expr_.CaseInsensitive, false, std::move(left),
                                                      std::move(right));
    }
    return left;
  }

  Node Value() {
    const TNesting nesting(*this);
    // The index of the first token keys the memo of values that failed.
    const Integer start = Mark();
    // Each form below may read the same "(" and ask for the value inside it again; a value that
    // failed is remembered by its first token so that this stays linear in the levels of parentheses
    // (asking again would double the work with every level).
    if (failedValues_.count(start) != 0) return nullptr;
    Node value = ReadValue(start);
    // Only failures are remembered, because a value that was read hands its nodes to the caller
    // and cannot be given out a second time.
    if (value == nullptr) failedValues_.insert(start);
    return value;
  }

 private:
  // The alternatives run in a fixed order: the numeric sum, the string expression, TOBLOB, dates,
  // Boolean constants, then NULL. Each failed alternative sets the index back to start before the
  // next one. A text constant makes Sum fail, because Factor parks it, and then StringExpression
  // picks up the parked node instead of reading it again.
  Node ReadValue(Integer start) {
    if (Node sum = Sum()) return sum;
    Restore(start);
    if (Node text = StringExpression()) return text;
    Restore(start);
    // The string side has already restored to start. From the TOBLOB word on the grammar is
    // committed, so ToBlob raises instead of returning nullptr.
    if (IsWord("TOBLOB")) return ToBlob();
    if (Node date = DateExpression()) return date;
    // DateExpression can fail after it has read EXTRACT "(", so the index goes back to start
    // again.
    Restore(start);
    if (Node constant = BooleanConstant()) return constant;
    if (IsWord("NULL")) {
      Advance();
      // NULL becomes a constant of edtInteger type with no value given. CAST(NULL ...) builds the
      // same node.
      return std::make_unique<TSQLMemExprNodeConst>(TSQLMemVariant(edtInteger));
    }
    return nullptr;
  }

  // One level of nesting while it is open; past kMaxNesting levels, 30362 at the current token.
  class TNesting {
   public:
    // Both limits are checked before the counters grow. With nesting_ already at 200, the next
    // level raises with limit 200 and is never counted.
    explicit TNesting(TParser& parser) : parser_(parser) {
      if (parser_.nesting_ >= kMaxNesting) parser_.NestingTooDeep(kMaxNesting);
      if (parser_.height_ >= kMaxTreeHeight) parser_.NestingTooDeep(kMaxTreeHeight);
      ++parser_.nesting_;
      ++parser_.height_;
    }
    // The destructor runs on normal return and while an error unwinds, so the counters always
    // return to what they were before this level opened.
    ~TNesting() {
      --parser_.nesting_;
      --parser_.height_;
    }
    TNesting(const TNesting&) = delete;
    TNesting& operator=(const TNesting&) = delete;

   private:
    TParser& parser_;
  };
  // The levels a chain of left-deep operators has added while it is open.
  class TChain {
   public:
    explicit TChain(TParser& parser) : parser_(parser) {}
    ~TChain() { parser_.height_ -= links_; }
    // Checks before counting. At height 999 one more link brings the height to 1000, and the link
    // after that raises.
    void AddLink() {
      if (parser_.height_ >= kMaxTreeHeight) parser_.NestingTooDeep(kMaxTreeHeight);
      ++parser_.height_;
      ++links_;
    }
    TChain(const TChain&) = delete;
    TChain& operator=(const TChain&) = delete;

   private:
    TParser& parser_;
    Integer links_ = 0;
  };
  // The limit passed in tells which bound was hit: kMaxNesting or kMaxTreeHeight.
  [[noreturn]] void NestingTooDeep(Integer limit) const {
    SQLMemError(SQLMemCode::NestingTooDeep, kNestingTooDeepText, {limit, tok_.LineNum, tok_.ColumnNum});
  }

  // ---- tokens ----
  // Past the last token the text is empty; the position stays the last token's.
  void Advance() {
    if (!lexer_.NextToken(tok_)) tok_.Text.clear();
  }
  // Mark and Restore move through the lexer's token index. Restore also reloads tok_ from the
  // lexer, so the current token always matches the index.
  Integer Mark() const { return lexer_.GetTokenIndex(); }
  void Restore(Integer index) {
    if (!lexer_.SetTokenIndex(index, tok_)) tok_.Text.clear();
  }
  bool AtEnd() const { return tok_.TokenType == tktNone; }
  // Compares the keyword text of the reserved word. Only tokens the lexer classed as reserved
  // words can match, so a quoted or bracketed AND is never the operator.
  bool IsWord(const char* word) const {
    return tok_.TokenType == tktReservedWord && std::strcmp(SQLKeyword(tok_.ReservedWord), word) == 0;
  }
  // Whether the token is the word; if so, it is read.
  bool TakeWord(const char* word) {
    if (!IsWord(word)) return false;
    Advance();
    return true;
  }
  // Symbols arrive as tktString tokens and must equal the given text exactly.
  bool IsSymbol(const char* symbol) const { return tok_.TokenType == tktString && tok_.Text == symbol; }
  bool IsOpen() const { return tok_.TokenType == tktLeftParenthesis; }
  bool IsClose() const { return tok_.TokenType == tktRightParenthesis; }
  bool IsComma() const { return tok_.TokenType == tktComma; }
  template <std::size_t N>
  const TNamedCode* FindWord(const TNamedCode (&table)[N]) const {
    for (const TNamedCode& entry : table)
      if (IsWord(entry.word)) return &entry;
    return nullptr;
  }
  template <std::size_t N>
  const TNamedCode* FindSymbol(const TNamedCode (&table)[N]) const {
    for (const TNamedCode& entry : table)
      if (IsSymbol(entry.word)) return &entry;
    return nullptr;
  }
  // Bracketed names, back-quoted names and reserved words count as names. A plain tktString token
  // counts only when its first character can start an identifier, which keeps operator tokens such
  // as "+" from being read as names.
  bool IsName() const {
    switch (tok_.TokenType) {
      case tktBracketedString:
      case tktBackQuotedString:
      case tktReservedWord: return true;
      case tktString: return !tok_.Text.empty() && IsIdentifierStart(tok_.Text[0]);
      default: return false;
    }
  }

  // ---- errors at the current token ----
  [[noreturn]] void BooleanExpected(TSQLMemErrorCode code) const {
    SQLMemError(code, SQLMemBooleanExpressionExpected, {tok_.Text, tok_.LineNum, tok_.ColumnNum});
  }
  [[noreturn]] void TokenExpected(TSQLMemErrorCode code, const char* expected) const {
    SQLMemError(code, SQLMemTokenExpected, {expected, tok_.Text, tok_.LineNum, tok_.ColumnNum});
  }
  [[noreturn]] void ArgumentExpected(TSQLMemErrorCode code, const char* function) const {
    SQLMemError(code, SQLMemFunctionArgumentExpected, {function, tok_.LineNum, tok_.ColumnNum});
  }
  [[noreturn]] void OpenExpected(TSQLMemErrorCode code) const {
    SQLMemError(code, SQLMemOpenParenExpected, {tok_.Text, tok_.LineNum, tok_.ColumnNum});
  }
  // Reads the token only when it is present; otherwise raises with the text that was expected.
  void Expect(bool present, TSQLMemErrorCode code, const char* expected) {
    if (!present) TokenExpected(code, expected);
    Advance();
  }
  // "(" SELECT: a sub-query.
  bool AtSubQuery() {
    if (!IsOpen()) return false;
    TToken next;
    lexer_.PeekNextToken(next);
    return next.TokenType == tktReservedWord && std::strcmp(SQLKeyword(next.ReservedWord), "SELECT") == 0;
  }

  // The sub-query that starts at the current "(" SELECT as a text of its own, up to the matching ")",
  // which is skipped. False (nothing read) when the text ends first.
  bool SubQueryText(AnsiString& text) {
    const Integer start = Mark();
    // CopyParenthesisedText moves the lexer on to the matching ")". When no ")" is found, the
    // index is set back so that nothing counts as read.
    TParenthesisedText subQuery = CopyParenthesisedText(lexer_);
    if (!subQuery.Closed) {
      Restore(start);
      return false;
    }
    text = std::move(subQuery.Text);
    Advance();  // past the closing ")"
    return true;
  }

  // Nested queries run in the expression's statement context.
  TSQLMemSQLContext SubQueryContext() const {
    // Each call builds a new context, so every sub-query node carries the expression's current
    // database, session and memory flag.
    TSQLMemSQLContext context;
    context.DatabaseName = expr_.DatabaseName;
    context.SessionName = expr_.SessionName;
    context.InMemory = expr_.InMemory;
    // The statement's own list: a sub-query held across the statement's runs reads each run's values.
    context.Params = expr_.LiveParams() != nullptr ? expr_.LiveParams() : expr_.Params();
    return context;
  }

  // [NOT] EXISTS "(" SELECT ... ")"; nothing read when the tokens are no such predicate.
  Node ExistsPredicate() {
    const Integer start = Mark();
    const bool negated = TakeWord("NOT");
    AnsiString text;
    if (IsWord("EXISTS")) {
      Advance();
      if (AtSubQuery() && SubQueryText(text))
        return std::make_unique<TSQLMemExprNodeSubQueryExists>(text, nullptr, negated, SubQueryContext());
    }
    Restore(start);
    return nullptr;
  }

  // ---- condition levels ----
  Node AndTerm() {
    Node first = NotTerm();
    if (first == nullptr || !(IsWord("AND") || IsSymbol("&&"))) return first;
    auto conjunction = std::make_unique<TSQLMemExprNodeBoolean>(opAnd, expr_.CaseInsensitive, false, std::move(first));
    while (IsWord("AND") || IsSymbol("&&")) {
      Advance();
      Node next = NotTerm();
      if (next == nullptr) BooleanExpected(SQLMemCode::AndTermBooleanExpected);
      conjunction->AddChild(std::move(next));
    }
    return conjunction;
  }

  // EXISTS is tried first because it reads its own NOT. Otherwise NOT applies to a single
  // Predicate, so NOT a AND b parses as (NOT a) AND b.
  Node NotTerm() {
    if (Node exists = ExistsPredicate()) return exists;
    if (!(IsWord("NOT") || IsSymbol("!"))) return Predicate();
    Advance();
    Node operand = Predicate();
    if (operand == nullptr) BooleanExpected(SQLMemCode::NotTermBooleanExpected);
    return std::make_unique<TSQLMemExprNodeBoolean>(opNot, expr_.CaseInsensitive, false, std::move(operand));
  }

  Node Predicate() {
    Node node;
    // A "(" here is always read as a parenthesised condition. The ")" is then skipped without
    // being checked.
    if (IsOpen()) {
      Advance();
      node = Condition();
      Advance();  // taken as the closing ")"
    } else {
      node = SimpleCondition();
      // ISNULL(a) alone is a predicate; ISNULL(a, b) > c is a comparison, which the simple condition
      // read first.
      if (node == nullptr && IsWord("ISNULL")) node = IsNullFunction();
    }
    if (node == nullptr) return nullptr;
    // Postfix IS [NOT] TRUE, FALSE or UNKNOWN. IS TRUE and IS NOT FALSE leave the node as it is,
    // IS FALSE and IS NOT TRUE wrap it in NOT, and IS UNKNOWN and IS NOT UNKNOWN become IS NULL
    // and IS NOT NULL.
    if (!IsWord("IS")) return node;
    Advance();
    bool negated = false;
    if (IsWord("NOT") || IsSymbol("!")) {
      negated = true;
      Advance();
    }
    // An op of 0 means that no wrapping node is built.
    Byte op;
    if (IsWord("TRUE"))
      op = negated ? opNot : 0;
    else if (IsWord("FALSE"))
      op = negated ? 0 : opNot;
    else if (IsWord("UNKNOWN"))
      op = negated ? opIsNotNull : opIsNull;
    else
      TokenExpected(SQLMemCode::PredicateTokenExpected, "TRUE, FALSE or UNKNOWN");
    Advance();
    if (op == 0) return node;
    return std::make_unique<TSQLMemExprNodeBoolean>(op, expr_.CaseInsensitive, false, std::move(node));
  }

  // Every simple condition but the Boolean constant and EXISTS starts with a value: it is read once
  // and the token after it picks the form.
  Node SimpleCondition() {
    const Integer start = Mark();
    if (Node constant = BooleanConstant()) return constant;
    // EXISTS belongs to ExistsPredicate. Getting here means those tokens were not a valid EXISTS
    // predicate, and that failure is left to the caller without reading a value.
    if (IsWord("EXISTS") || (IsWord("NOT") && PeekIsWord("EXISTS"))) return nullptr;
    Node left = Value();
    if (left == nullptr) {
      Restore(start);
      return nullptr;
    }
    // A comparison operator must follow the value directly. A NOT before it is not accepted,
    // because NOT is only taken after this check.
    if (const TNamedCode* comparison = FindSymbol(kComparisons)) return Comparison(comparison->code, std::move(left), start);
    // NOT can stand before LIKE, BETWEEN or IN. Before IS it makes the IS form fail, because IS
    // requires that no NOT was read.
    const bool negated = TakeWord("NOT");
    Node result;
    if (IsWord("LIKE")) {
      Advance();
      // The LIKE node receives PartialCompare along with the case flag.
      if (Node pattern = Value())
        result = std::make_unique<TSQLMemExprNodeBoolean>(negated ? opNotLike : opLike, expr_.CaseInsensitive,
                                                          expr_.PartialCompare, std::move(left), std::move(pattern));
    } else if (IsWord("IS") && !negated) {
      Advance();
      bool isNot = false;
      if (IsWord("NOT")) {
        isNot = true;
        Advance();
      }
      if (IsWord("NULL")) {
        Advance();
        result = std::make_unique<TSQLMemExprNodeBoolean>(isNot ? opIsNotNull : opIsNull, expr_.CaseInsensitive, false,
                                                          std::move(left));
      }
    } else if (IsWord("BETWEEN")) {
      Advance();
      Node low = Value();
      // This AND belongs to BETWEEN and is read before AndTerm can see it. So a BETWEEN 1 AND 5
      // AND b = 2 gives BETWEEN(a, 1, 5), and the second AND joins the conjunction.
      if (low != nullptr && IsWord("AND")) {
        Advance();
        if (Node high = Value())
          // BETWEEN compares text without regard to letter case.
          result = std::make_unique<TSQLMemExprNodeBoolean>(negated ? opNotBetween : opBetween, true, false,
                                                            std::move(left), std::move(low), std::move(high));
      }
    } else if (IsWord("IN")) {
      Advance();
      result = InList(std::move(left), negated);
    }
    // Any form that did not complete sets the index back to start. Predicate can then try
    // ISNULL(...), and the caller sees that nothing was read.
    if (result == nullptr) Restore(start);
    return result;
  }

  // One token of look-ahead; the parser does not move.
  bool PeekIsWord(const char* word) {
    TToken next;
    lexer_.PeekNextToken(next);
    return next.TokenType == tktReservedWord && std::strcmp(SQLKeyword(next.ReservedWord), word) == 0;
  }

  // "(" SELECT makes a sub-query IN node. Any other "(" starts a list of values, and every item is
  // added as a child after the tested value.
  Node InList(Node tested, bool negated) {
    if (AtSubQuery()) {
      AnsiString text;
      if (!SubQueryText(text)) return nullptr;
      return std::make_unique<TSQLMemExprNodeSubQueryIN>(text, std::move(tested), negated, SubQueryContext());
    }
    if (!IsOpen()) return nullptr;
    Advance();
    auto node = std::make_unique<TSQLMemExprNodeBoolean>(negated ? opNotIn : opIn, expr_.CaseInsensitive, false,
                                                         std::move(tested));
    for (;;) {
      Node item = Value();
      // An item that cannot be read drops the list built so far. SimpleCondition then restores to
      // the start of the whole predicate.
      if (item == nullptr) return nullptr;
      node->AddChild(std::move(item));
      // A comma after an item is read when it is there. The list ends at the first ")" that
      // follows an item.
      if (IsComma()) Advance();
      if (IsClose()) {
        Advance();
        return node;
      }
    }
  }

  Node Comparison(Byte op, Node left, Integer start) {
    Advance();
    // "= NULL" and "= ''" become IS NULL, and "<> NULL" becomes IS NOT NULL. The NULL or the empty
    // text is still read as the right operand below.
    if ((op == opEqual || op == opNotEqual) && (IsWord("NULL") || TokenIsEmptyQuotedString(tok_)))
      op = op == opEqual ? opIsNull : opIsNotNull;
    Node right = Value();
    if (right == nullptr) {
      // Setting the index back to start also gives back the left value, so the whole comparison
      // counts as unread.
      Restore(start);
      return nullptr;
    }
    bool partial = false;
    // With PartialCompare, name = 'Sm*' becomes name = 'Sm' with the prefix flag set.
    if (expr_.PartialCompare) {
      // Both sides lose their mark, so both are cut before either is tested.
      const bool leftCut = CutPrefixMark(*left);
      const bool rightCut = CutPrefixMark(*right);
      partial = leftCut || rightCut;
    }
    return std::make_unique<TSQLMemExprNodeComparison>(op, std::move(left), std::move(right), expr_.NullSemantics,
                                                       expr_.CaseInsensitive, partial);
  }

  // A text constant ending in "*" loses the "*" and makes its comparison compare a prefix.
  static bool CutPrefixMark(TSQLMemExprNode& node) {
    auto* constant = dynamic_cast<TSQLMemExprNodeConst*>(&node);
    if (constant == nullptr || constant->Value().IsNull()) return false;
    const TSQLMemVariant& value = constant->Value();
    const Byte type = value.DataType();
    if (IsWideDataType(type) && type != edtWideMemo) {
      WideString text = value.GetAsWideString();
      if (text.empty() || text.back() != u'*') return false;
      text.pop_back();
      TSQLMemVariant cut(type);
      cut.SetAsWideString(text);
      char16_t terminator = 0;
      if (text.empty()) cut.SetData(&terminator, 2, type, true, false);
      constant->SetValue(cut);
      return true;
    }
    if (!IsTextDataType(type) && !IsBLOBDataType(type)) return false;
    AnsiString text = value.GetAsString();
    if (text.empty() || text.back() != '*') return false;
    // A BLOB constant that ends in "*" marks the comparison as a prefix one but keeps its "*".
    if (IsBLOBDataType(type)) return true;
    text.pop_back();
    TSQLMemVariant cut(type);
    char terminator = 0;
    if (text.empty())
      cut.SetData(&terminator, 1, type, true, false);
    else
      cut.SetAsString(text);
    constant->SetValue(cut);
    return true;
  }

  // TRUE, FALSE, or a parameter whose value has the Boolean type.
  Node BooleanConstant() {
    if (IsWord("TRUE") || IsWord("FALSE")) {
      TSQLMemVariant value(edtBoolean);
      value.SetAsBoolean(IsWord("TRUE"));
      Advance();
      return std::make_unique<TSQLMemExprNodeConst>(value);
    }
    if (ParameterOf([](Byte type) { return type == edtBoolean; })) return TakeParameter();
    return nullptr;
  }

  // Parameter tokens carry the value bound to them by the lexer. A token with no value matches no
  // test.
  template <typename Test>
  bool ParameterOf(Test test) const {
    return tok_.TokenType == tktParameter && tok_.ParamValue != nullptr && test(tok_.ParamValue->DataType());
  }
  Node TakeParameter() {
    // The node keeps the parameter's name and a value taken from the token. CollectParameters
    // later finds such constants in the tree.
    Node node = TSQLMemExprNodeConst::Parameter(tok_.Text, *tok_.ParamValue);
    Advance();
    return node;
  }

  // ---- numeric side ----
  Node Sum() {
    const Integer start = Mark();
    Node first = Term();
    if (first == nullptr) return nullptr;
    std::unique_ptr<TSQLMemExprNodeArithmetic> sum;
    while (IsSymbol("+") || IsSymbol("-")) {
      // The sign is read by the next term.
      Node next = Term();
      // A term that cannot be read after an operator fails the whole sum without raising.
      // ReadValue then tries the string side.
      if (next == nullptr) return nullptr;
      if (sum == nullptr) sum = std::make_unique<TSQLMemExprNodeArithmetic>(opPlus, std::move(first));
      sum->AddChild(std::move(next));
    }
    if (IsSymbol("||")) {
      // "(...) || text": the string side reads this primary again. Parsing it twice at every level of
      // parentheses would double the work per level; it is kept instead.
      if (sum == nullptr && first.get() == lastPrimary_ && lastPrimaryStart_ == start && lastPrimaryEnd_ == Mark())
        parked_[start] = {std::move(first), Mark()};
      return nullptr;
    }
    if (sum != nullptr) return sum;
    return first;
  }

  // "!" builds a Boolean NOT and "~" a bitwise NOT over one signed factor. That result is the
  // whole term, so any operator of this level after it is left to the caller.
  Node Term() {
    const Integer start = Mark();
    if (IsSymbol("!") || IsSymbol("~")) {
      const Byte op = IsSymbol("!") ? opNot : opBitNot;
      Advance();
      if (Node factor = SignedFactor()) {
        if (op == opNot)
          return std::make_unique<TSQLMemExprNodeBoolean>(opNot, expr_.CaseInsensitive, false, std::move(factor));
        return std::make_unique<TSQLMemExprNodeArithmetic>(opBitNot, std::move(factor));
      }
      // Gives the prefix back when no factor follows it, and the ordinary path below is tried.
      Restore(start);
    }
    Node left = SignedFactor();
    if (left == nullptr) return nullptr;
    TChain chain(*this);
    // The chain is left-deep: a * b / c becomes Divide(Multiply(a, b), c). Each operator adds one
    // link of height.
    for (;;) {
      const TNamedCode* op = FindSymbol(kTermSymbols);
      if (op == nullptr) op = FindWord(kTermWords);
      if (op == nullptr) return left;
      chain.AddLink();
      Advance();
      Node right = SignedFactor();
      // A right operand that cannot be read fails the whole term without raising.
      if (right == nullptr) return nullptr;
      auto node = std::make_unique<TSQLMemExprNodeArithmetic>(op->code, std::move(left));
      node->AddChild(std::move(right));
      left = std::move(node);
    }
  }

  // A unary "+" is dropped and a unary "-" wraps the factor in Negate.
  Node SignedFactor() {
    const bool negative = IsSymbol("-");
    if (negative || IsSymbol("+")) Advance();
    Node factor = Factor();
    if (factor == nullptr || !negative) return factor;
    return std::make_unique<TSQLMemExprNodeArithmetic>(opNegate, std::move(factor));
  }

  Node Factor() {
    const Integer start = Mark();
    Node node = Primary();
    if (node == nullptr) {
      // These functions are tried only after Primary fails, because Primary does not read their
      // words.
      if (IsWord("POS") || IsWord("POSITION"))
        node = Pos();
      else if (IsWord("LENGTH"))
        node = Length();
      else if (IsWord("LASTAUTOINC"))
        node = LastAutoInc();
      else if (IsWord("ISNULL"))
        node = IsNullFunction();
    }
    if (auto* constant = dynamic_cast<TSQLMemExprNodeConst*>(node.get()); constant != nullptr && !constant->Value().IsNumeric()) {
      // The string side will ask for the same primary here: it is kept rather than parsed again, which
      // would double the work with every level of parentheses around a text.
      parked_[start] = {std::move(node), Mark()};
      return nullptr;
    }
    return node;
  }

  Node Primary() {
    const Integer start = Mark();
    Node node = ReadPrimary();
    if (node != nullptr) {
      // The span is recorded for Sum's check on "||". It is kept only for a primary that
      // succeeded.
      lastPrimary_ = node.get();
      lastPrimaryStart_ = start;
      lastPrimaryEnd_ = Mark();
    }
    return node;
  }

  Node ReadPrimary() {
    const Integer start = Mark();
    // A parked node is handed out once. Its entry is erased, and the token index jumps past the
    // tokens it came from.
    if (auto parked = parked_.find(start); parked != parked_.end()) {
      Node node = std::move(parked->second.first);
      Restore(parked->second.second);
      parked_.erase(parked);
      return node;
    }
    switch (tok_.TokenType) {
      case tktInt: return Number(false);
      case tktFloat: return Number(true);
      case tktQuotedString: {
        TSQLMemVariant value(edtVarchar);
        value.SetAsString(tok_.Text);
        Advance();
        return std::make_unique<TSQLMemExprNodeConst>(value);
      }
      case tktParameter:
        if (tok_.ParamValue == nullptr) return nullptr;
        // Parameters whose value is null, numeric, bytes, text or BLOB are read here. Boolean and
        // date values are left to BooleanConstant and DateExpression.
        if (tok_.ParamValue->IsNull() || tok_.ParamValue->IsNumeric() || tok_.ParamValue->DataType() == edtBytes ||
            IsTextDataType(tok_.ParamValue->DataType()) || IsBLOBDataType(tok_.ParamValue->DataType()))
          return TakeParameter();
        return nullptr;
      default: break;
    }
    if (Node field = FieldReference()) return field;
    // FieldReference can read tokens before it fails, for example a name followed by "(", so the
    // index is set back.
    Restore(start);
    if (AtSubQuery()) {
      AnsiString text;
      if (!SubQueryText(text)) return nullptr;
      return std::make_unique<TSQLMemExprNodeSubQuery>(text, nullptr, false, SubQueryContext());
    }
    // Only COUNT ( * ) is read here. For COUNT followed by "(" and anything else, the index is set
    // back and COUNT falls to the aggregate table.
    if (IsWord("COUNT") && PeekIsOpen()) {
      Advance();
      Advance();
      if (IsSymbol("*")) {
        Advance();
        Expect(IsClose(), SQLMemCode::ExpressionParserReadPrimaryExpectCloseCountAll, ")");
        return std::make_unique<TSQLMemExprNodeAggregated>(opCountAll);
      }
      Restore(start);
    }
    if (const TNamedCode* aggregate = FindWord(kAggregates)) return Aggregate(aggregate->code);
    if (const TNamedCode* function = FindWord(kNumericFunctions)) return NumericFunction(function->code);
    // A parenthesised value inside an arithmetic expression, such as (a + 1) * 2. When Value
    // fails, the "(" is given back.
    if (IsOpen()) {
      Advance();
      Node inner = Value();
      if (inner == nullptr) {
        Restore(start);
        return nullptr;
      }
      Expect(IsClose(), SQLMemCode::ExpressionParserReadPrimaryExpectCloseParenthesis, ")");
      return inner;
    }
    if (IsWord("CAST")) return Cast();
    return nullptr;
  }

  bool PeekIsOpen() {
    TToken next;
    lexer_.PeekNextToken(next);
    return next.TokenType == tktLeftParenthesis;
  }

  Node Number(bool isFloat) {
    TSQLMemVariant value;
    const char* first = tok_.Text.data();
    const char* last = first + tok_.Text.size();
    bool ok;
    if (isFloat) {
      double d = 0;
      const auto [end, error] = std::from_chars(first, last, d);
      // The whole token text must convert. Partial text or a value out of range fails: an integer
      // past the Int64 range such as 9223372036854775808 raises
      // ExpressionParserInvalidNumericSymbol.
      ok = error == std::errc() && end == last;
      value.SetAsDouble(d);
    } else {
      Int64 n = 0;
      const auto [end, error] = std::from_chars(first, last, n);
      ok = error == std::errc() && end == last;
      value.SetAsLargeInt(n);
    }
    if (!ok)
      SQLMemError(SQLMemCode::ExpressionParserInvalidNumericSymbol, SQLMemInvalidNumericSymbol,
                  {tok_.Text, tok_.LineNum, tok_.ColumnNum});
    Advance();
    return std::make_unique<TSQLMemExprNodeConst>(value);
  }

  // [qualifier "."] column; an unquoted reserved word is never a column, and a name before "(" is a
  // function.
  Node FieldReference() {
    // A reserved word in either part, or a name followed by "(", yields no field. The node is
    // bound to the expression's cursor, which may still be null at this point.
    if (!IsName()) return nullptr;
    AnsiString tableName;
    AnsiString fieldName = tok_.Text;
    bool reserved = tok_.TokenType == tktReservedWord;
    Advance();
    if (tok_.TokenType == tktDot) {
      Advance();
      if (!IsName()) return nullptr;
      tableName = std::move(fieldName);
      fieldName = tok_.Text;
      reserved = tok_.TokenType == tktReservedWord;
      Advance();
    }
    if (reserved || IsOpen()) return nullptr;
    return std::make_unique<TSQLMemExprNodeField>(expr_.Cursor(), tableName, fieldName);
  }

  Node Aggregate(Byte op) {
    Advance();
    bool distinct = false;
    // DISTINCT is accepted both before and inside the "(": COUNT DISTINCT(x) and COUNT(DISTINCT x)
    // give the same node.
    if (IsWord("DISTINCT")) {
      distinct = true;
      Advance();
    }
    Expect(IsOpen(), SQLMemCode::ExpressionParserAggregateExpectOpen, "(");
    if (IsWord("DISTINCT")) {
      distinct = true;
      Advance();
    }
    bool descending = false;
    if (IsWord("ASC") || IsWord("DESC")) {
      descending = IsWord("DESC");
      Advance();
    }
    Node argument = Value();
    if (argument == nullptr)
      ArgumentExpected(SQLMemCode::ExpressionParserAggregateArgumentExpectedValue, OperatorName(op));
    Node separator;
    // Only GROUP_CONCAT reads a second argument, which is the separator.
    if (op == opGroupConcat && IsComma()) {
      Advance();
      separator = Value();
      if (separator == nullptr)
        ArgumentExpected(SQLMemCode::ExpressionParserAggregateArgumentExpectedSeparator, OperatorName(op));
    }
    Expect(IsClose(), SQLMemCode::ExpressionParserAggregateExpectClose, ")");
    return std::make_unique<TSQLMemExprNodeAggregated>(op, descending, std::move(argument), distinct,
                                                       std::move(separator));
  }

  Node NumericFunction(Byte op) {
    Advance();
    // RANDOM without "(" builds a node with no argument. Every other function word requires "(".
    if (op == opRandom && !IsOpen()) return std::make_unique<TSQLMemExprNodeArithmetic>(op, nullptr);
    if (!IsOpen()) OpenExpected(SQLMemCode::NumericFunctionOpenExpected);
    Advance();
    Node first = Value();
    if (first == nullptr)
      ArgumentExpected(SQLMemCode::ExpressionParserNumericFunctionArgumentExpectedFirst, OperatorName(op));
    auto node = std::make_unique<TSQLMemExprNodeArithmetic>(op, std::move(first));
    // MOD and POWER need two arguments. ROUND, TRUNC and HEX take an optional second one. Any
    // other function, or an extra argument, meets the check for ")".
    if (op == opMod || op == opPower) {
      Expect(IsComma(), SQLMemCode::NumericFunctionExpect, ",");
      Node second = Value();
      if (second == nullptr)
        ArgumentExpected(SQLMemCode::ExpressionParserNumericFunctionArgumentExpectedSecond, OperatorName(op));
      node->AddChild(std::move(second));
    } else if ((op == opRound || op == opTrunc || op == opHex) && IsComma()) {
      Advance();
      Node second = Value();
      if (second == nullptr)
        ArgumentExpected(SQLMemCode::ExpressionParserNumericFunctionArgumentExpectedOptional, OperatorName(op));
      node->AddChild(std::move(second));
    }
    if (!IsClose())
      SQLMemError(SQLMemCode::NumericFunctionCloseParenExpected, SQLMemCloseParenExpected,
                  {tok_.Text, tok_.LineNum, tok_.ColumnNum});
    Advance();
    return node;
  }

  Node Cast() {
    const Integer start = Mark();
    Advance();
    // Without "(", or without "," or AS after the operand, CAST backtracks fully and nothing
    // counts as read.
    if (!IsOpen()) {
      Restore(start);
      return nullptr;
    }
    Advance();
    Node operand;
    if (IsWord("NULL")) {
      Advance();
      operand = std::make_unique<TSQLMemExprNodeConst>(TSQLMemVariant(edtInteger));
    } else {
      operand = Value();
    }
    if (operand == nullptr || !(IsComma() || IsWord("AS"))) {
      Restore(start);
      return nullptr;
    }
    Advance();
    // Both CAST(x AS INTEGER) and CAST(x, INTEGER) are read. The type name must map to a scalar
    // field type, or CastCannotConvertExpression names the type that was found.
    const Integer fieldType = FieldTypeByName(tok_.Text);
    if (!IsScalarFieldType(fieldType))
      SQLMemError(SQLMemCode::CastCannotConvertExpression, SQLMemCannotConvertExpression, {FieldTypeName(fieldType)});
    Advance();
    Expect(IsClose(), SQLMemCode::CastExpect, ")");
    return std::make_unique<TSQLMemExprNodeCast>(std::move(operand), fieldType);
  }

  // ---- the second group of factors ----
  Node Pos() {
    // Reads POS(needle, haystack) and POSITION(needle IN haystack); both arguments are string
    // expressions.
    Advance();
    Expect(IsOpen(), SQLMemCode::ExpressionParserPosExpectOpen, "(");
    Node needle = StringExpression();
    if (needle == nullptr) ArgumentExpected(SQLMemCode::ExpressionParserPosArgumentExpectedNeedle, "POS");
    Expect(IsComma() || IsWord("IN"), SQLMemCode::ExpressionParserPosExpectComma, ",");
    Node haystack = StringExpression();
    if (haystack == nullptr) ArgumentExpected(SQLMemCode::ExpressionParserPosArgumentExpectedHaystack, "POS");
    Expect(IsClose(), SQLMemCode::ExpressionParserPosExpectClose, ")");
    return std::make_unique<TSQLMemExprNodeStringFunction>(opPos, expr_.CaseInsensitive, false, std::move(needle),
                                                           std::move(haystack));
  }

  Node Length() {
    Advance();
    Expect(IsOpen(), SQLMemCode::ExpressionParserLengthExpectOpen, "(");
    Node text = StringExpression();
    if (text == nullptr) ArgumentExpected(SQLMemCode::LengthArgumentExpected, "LENGTH");
    Expect(IsClose(), SQLMemCode::ExpressionParserLengthExpectClose, ")");
    return std::make_unique<TSQLMemExprNodeStringFunction>(opLength, expr_.CaseInsensitive, false, std::move(text));
  }

  // LASTAUTOINC([MEMORY] [database] table, column): database and table are separated by a blank.
  Node LastAutoInc() {
    Advance();
    Expect(IsOpen(), SQLMemCode::ExpressionParserLastAutoIncExpectOpen, "(");
    bool inMemory = expr_.InMemory;
    if (IsWord("MEMORY")) {
      inMemory = true;
      Advance();
    }
    AnsiString databaseName = expr_.DatabaseName;
    AnsiString tableName = tok_.Text;
    Advance();
    // When no comma follows the first name, that name was the database. LASTAUTOINC(db t, id)
    // reads database db and table t, while LASTAUTOINC(t, id) keeps the statement's database.
    if (!IsComma()) {
      databaseName = std::move(tableName);
      tableName = tok_.Text;
      Advance();
    }
    Expect(IsComma(), SQLMemCode::ExpressionParserLastAutoIncExpectComma, ",");
    const AnsiString fieldName = tok_.Text;
    Advance();
    Expect(IsClose(), SQLMemCode::ExpressionParserLastAutoIncExpectClose, ")");
    return std::make_unique<TSQLMemExprNodeSystem>(opLastAutoInc, databaseName, expr_.SessionName, inMemory,
                                                   fieldName, tableName);
  }

  Node IsNullFunction() {
    Advance();
    if (!IsOpen()) OpenExpected(SQLMemCode::IsNullFunctionOpenExpected);
    Advance();
    // One argument or two, separated by a comma.
    Node first = Value();
    if (first == nullptr) ArgumentExpected(SQLMemCode::IsNullFunctionArgumentExpected, "ISNULL");
    Node second;
    if (IsComma()) {
      Advance();
      second = Value();
      if (second == nullptr) ArgumentExpected(SQLMemCode::IsNullFunctionArgumentExpected, "ISNULL");
    }
    if (!IsClose())
      SQLMemError(SQLMemCode::IsNullFunctionMissingCloseParen, SQLMemMissingCloseParen, {tok_.LineNum, tok_.ColumnNum});
    Advance();
    return std::make_unique<TSQLMemExprNodeIsNullFunction>(std::move(first), std::move(second));
  }

  // ---- string side ----
  // A concatenation of two or more string primaries joined by "||" or "+", else one string primary.
  Node StringExpression() {
    const TNesting nesting(*this);
    Node first = StringPrimary();
    // "+" concatenates here too. The string side is reached only after the numeric sum failed,
    // which happens for 'a' + 'b' because Factor refuses text constants.
    if (first == nullptr || !(IsSymbol("||") || IsSymbol("+"))) return first;
    auto concatenation =
        std::make_unique<TSQLMemExprNodeStringFunction>(opConcat, expr_.CaseInsensitive, false, std::move(first));
    while (IsSymbol("||") || IsSymbol("+")) {
      const Integer operatorAt = Mark();
      Advance();
      Node next = StringPrimary();
      if (next == nullptr) {
        // An operator without an operand is not read: the statement reports it where it stands.
        Restore(operatorAt);
        break;
      }
      concatenation->AddChild(std::move(next));
    }
    // When no operand after an operator could be read, the single child is unwrapped and returned
    // on its own.
    if (concatenation->ChildCount() == 1) return concatenation->ReleaseChild(&concatenation->Child(0));
    return concatenation;
  }

  Node StringPrimary() {
    const Integer start = Mark();
    // Primary covers fields, constants and parked nodes. The string function words are tried only
    // after it fails.
    if (Node primary = Primary()) return primary;
    Restore(start);
    if (const TNamedCode* function = FindWord(kCaseAndTrim)) return CaseOrTrim(function->code);
    if (IsWord("SUBSTRING")) return Substring();
    if (IsWord("TOSTRING")) return ToString();
    return nullptr;
  }

  Node CaseOrTrim(Byte op) {
    Advance();
    Expect(IsOpen(), SQLMemCode::ExpressionParserCaseOrTrimExpectOpen, "(");
    Node argument = StringExpression();
    Expect(IsClose(), SQLMemCode::ExpressionParserCaseOrTrimExpectClose, ")");
    // The argument is checked after ")" has been read, so the error is reported at the token after
    // the ")".
    if (argument == nullptr)
      SQLMemError(SQLMemCode::CaseOrTrimStringArgumentExpected, SQLMemStringArgumentExpected,
                  {OperatorName(op), tok_.Text, tok_.LineNum, tok_.ColumnNum});
    return std::make_unique<TSQLMemExprNodeStringFunction>(op, expr_.CaseInsensitive, false, std::move(argument));
  }

  // Reads SUBSTRING(t, from[, length]) and SUBSTRING(t FROM from [FOR length]). The start and the
  // length are read as numeric sums.
  Node Substring() {
    Advance();
    Expect(IsOpen(), SQLMemCode::ExpressionParserSubstringExpectOpen, "(");
    Node text = StringExpression();
    if (text == nullptr)
      ArgumentExpected(SQLMemCode::ExpressionParserSubstringArgumentExpectedText, OperatorName(opSubstring));
    Expect(IsComma() || IsWord("FROM"), SQLMemCode::ExpressionParserSubstringExpectFrom, ",");
    Node from = Sum();
    if (from == nullptr)
      ArgumentExpected(SQLMemCode::ExpressionParserSubstringArgumentExpectedFromOrLength, OperatorName(opSubstring));
    auto node = std::make_unique<TSQLMemExprNodeStringFunction>(opSubstring, expr_.CaseInsensitive, false,
                                                                std::move(text), std::move(from));
    if (!IsClose()) {
      Expect(IsComma() || IsWord("FOR"), SQLMemCode::ExpressionParserSubstringExpectFor, ",");
      Node length = Sum();
      if (length == nullptr)
        ArgumentExpected(SQLMemCode::ExpressionParserSubstringArgumentExpectedFromOrLength, OperatorName(opSubstring));
      node->AddChild(std::move(length));
    }
    Expect(IsClose(), SQLMemCode::ExpressionParserSubstringExpectClose, ")");
    return node;
  }

  // The quoted format text of TOSTRING and TODATE.
  AnsiString FormatText(TSQLMemErrorCode code) {
    // The code tells which caller failed; the token must be a quoted string.
    if (tok_.TokenType != tktQuotedString)
      SQLMemError(code, SQLMemDateFormatStringExpected, {tok_.Text, tok_.LineNum, tok_.ColumnNum});
    AnsiString format = tok_.Text;
    Advance();
    return format;
  }

  Node ToString() {
    Advance();
    Expect(IsOpen(), SQLMemCode::ExpressionParserToStringExpectOpen, "(");
    Node value = Value();
    if (value == nullptr) ArgumentExpected(SQLMemCode::ToStringArgumentExpected, OperatorName(opToString));
    // FROM is accepted in place of the comma.
    Expect(IsComma() || IsWord("FROM"), SQLMemCode::ExpressionParserToStringExpectComma, ",");
    const AnsiString format = FormatText(SQLMemCode::ToStringFormatText);
    Expect(IsClose(), SQLMemCode::ExpressionParserToStringExpectClose, ")");
    return std::make_unique<TSQLMemExprNodeDateFunction>(opToString, format, std::move(value));
  }

  Node ToBlob() {
    Advance();
    Expect(IsOpen(), SQLMemCode::ExpressionParserToBlobExpectOpen, "(");
    if (tok_.TokenType != tktQuotedString)
      SQLMemError(SQLMemCode::ToBlobBLOBConstantExpected, SQLMemBLOBConstantExpected,
                  {tok_.Text, tok_.LineNum, tok_.ColumnNum});
    const AnsiString literal = tok_.Text;
    Advance();
    // The default format is 0, used when no format follows or MIME64 is given; HEX gives 1. The
    // literal is kept as text.
    Integer format = 0;
    if (IsComma()) {
      Advance();
      if (IsWord("HEX"))
        format = 1;
      else if (!IsWord("MIME64"))
        SQLMemError(SQLMemCode::ToBlobBLOBFormatExpected, SQLMemBLOBFormatExpected,
                    {tok_.Text, tok_.LineNum, tok_.ColumnNum});
      Advance();
    }
    Expect(IsClose(), SQLMemCode::ExpressionParserToBlobExpectClose, ")");
    return std::make_unique<TSQLMemExprNodeBLOBFunction>(opToBlob, format, literal);
  }

  // ---- date side ----
  Node DateExpression() {
    // The clock words take no parentheses. TODATE, EXTRACT, the date-part words and a date-typed
    // parameter follow in that order.
    Byte clock = 0;
    if (IsWord("SYSDATE") || IsWord("NOW") || IsWord("CURRENT_TIMESTAMP"))
      clock = opSysDate;
    else if (IsWord("CURRENT_TIME"))
      clock = opCurrentTime;
    else if (IsWord("CURRENT_DATE"))
      clock = opCurrentDate;
    if (clock != 0) {
      Advance();
      return std::make_unique<TSQLMemExprNodeDateFunction>(clock, AnsiString(), nullptr);
    }
    if (IsWord("TODATE")) {
      Advance();
      Expect(IsOpen(), SQLMemCode::ExpressionParserDateExpressionExpectOpen, "(");
      Node text = StringExpression();
      if (text == nullptr) ArgumentExpected(SQLMemCode::DateExpressionArgumentExpected, "ToDate");
      Expect(IsComma(), SQLMemCode::ExpressionParserDateExpressionExpectComma, ",");
      const AnsiString format = FormatText(SQLMemCode::DateExpressionFormatText);
      Expect(IsClose(), SQLMemCode::ExpressionParserDateExpressionExpectClose, ")");
      return std::make_unique<TSQLMemExprNodeDateFunction>(opToDate, format, std::move(text));
    }
    if (IsWord("EXTRACT")) {
      Advance();
      if (!IsOpen()) TokenExpected(SQLMemCode::ExpressionParserDateExpressionTokenExpectedExtract, "(");
      Advance();
      const TNamedCode* part = FindWord(kDateParts);
      // An unknown part after EXTRAC "(" returns nullptr with tokens already read. ReadValue sets
      // the index back afterwards.
      if (part == nullptr) return nullptr;
      Advance();
      if (!(IsWord("FROM") || IsComma()))
        SQLMemError(SQLMemCode::DateExpressionFromOrCommaExpected, SQLMemFromOrCommaExpected,
                    {tok_.Text, tok_.LineNum, tok_.ColumnNum});
      Advance();
      return DatePartArgument(part->code);
    }
    if (const TNamedCode* part = FindWord(kDateParts)) {
      Advance();
      if (!IsOpen()) TokenExpected(SQLMemCode::ExpressionParserDateExpressionTokenExpectedDatePart, "(");
      Advance();
      return DatePartArgument(part->code);
    }
    if (ParameterOf([](Byte type) { return IsDateTimeDataType(type); })) return TakeParameter();
    return nullptr;
  }

  // Reads the value and the closing ")" for both EXTRACT(part FROM x) and part(x).
  Node DatePartArgument(Byte op) {
    Node value = Value();
    if (value == nullptr) ArgumentExpected(SQLMemCode::DatePartArgumentArgumentExpected, OperatorName(op));
    Expect(IsClose(), SQLMemCode::DatePartArgumentExpect, ")");
    return std::make_unique<TSQLMemExprNodeDateFunction>(op, AnsiString(), std::move(value));
  }

  TSQLMemExpression& expr_;
  TSQLMemLexer& lexer_;
  TToken tok_;
  Integer nesting_ = 0;  // levels open now (TNesting)
  Integer height_ = 0;   // levels of the tree above the current token: nesting and chain links
  // The last primary read and the token indexes it spans: a sum that fails on "||" right after it
  // parks it for the string side, which asks for the same primary next.
  const TSQLMemExprNode* lastPrimary_ = nullptr;
  // A value of -1 means that no primary has been read yet.
  Integer lastPrimaryStart_ = -1;
  Integer lastPrimaryEnd_ = -1;
  // Primaries that a factor refused (text constants), by their first token: the node and the token
  // index after it.
  std::map<Integer, std::pair<Node, Integer>> parked_;
  // First tokens of the values that could not be read (Value).
  std::set<Integer> failedValues_;
};

// An AND at the top takes the operands of the ANDs among its operands, in their place at the end.
void FlattenAnd(TSQLMemExprNode& root) {
  // Works on the top node only; ANDs under an OR or a NOT stay as they are. Nested ANDs come from
  // parentheses, as in a AND (b AND c).
  if (root.Operator() != opAnd) return;
  for (Integer i = 0; i < root.ChildCount();) {
    TSQLMemExprNode& child = root.Child(i);
    if (child.Operator() != opAnd) {
      ++i;
      continue;
    }
    // The inner AND is released, so index i now points at the next child and is not advanced. Its
    // operands go to the end, where the loop checks them in turn: AND(x, AND(y, z), w) becomes
    // AND(x, w, y, z).
    Node inner = root.ReleaseChild(&child);
    while (inner->ChildCount() > 0) root.AddChild(inner->ReleaseChild(&inner->Child(0)));
  }
}

// A statement that ends where a condition or value should start is reported at its last token.
[[noreturn]] void RaiseEndOfCommand(TSQLMemErrorCode code, const TSQLMemLexer& lexer) {
  // Reports at the last token of the statement, or at 0, 0 when the statement has none.
  const std::vector<TToken>& tokens = lexer.Command.Tokens;
  const Integer line = tokens.empty() ? 0 : tokens.back().LineNum;
  const Integer column = tokens.empty() ? 0 : tokens.back().ColumnNum;
  SQLMemError(code, SQLMemUnexpectedEndOfCommand, {line, column});
}

}  // namespace

void TSQLMemExpression::ParseCondition(TSQLMemLexer& lexer) {
  Clear();
  lexer_ = &lexer;
  TParser parser(*this, lexer);
  if (parser.Token().TokenType == tktNone)
    RaiseEndOfCommand(SQLMemCode::ExpressionParseConditionUnexpectedEndOfCommand, lexer);
  // Condition raises when nothing can be read, so root_ is never null here.
  root_ = parser.Condition();
  FlattenAnd(*root_);
  // Field nodes take the cursor when they are built. The tree is reset only when a cursor was set.
  if (cursor_ != nullptr) root_->Reset();
}

void TSQLMemExpression::ParseValueExpression(TSQLMemLexer& lexer) {
  // Does not clear the expression. Per the header, the caller must pass an expression whose root
  // is empty.
  lexer_ = &lexer;
  TParser parser(*this, lexer);
  if (parser.Token().TokenType == tktNone)
    RaiseEndOfCommand(SQLMemCode::ExpressionParseValueExpressionUnexpectedEndOfCommand, lexer);
  // Nothing readable as a value leaves the expression as it was; the statement parser reports it.
  if (Node value = parser.Value()) root_ = std::move(value);
}

void TSQLMemExpression::ParseText(TSQLMemCursor* cursor, const AnsiString& text, const TSQLMemFilterOptions& options) {
  Clear();
  cursor_ = cursor;
  // The flags are set before parsing because Comparison and CutPrefixMark read them while the
  // nodes are built.
  PartialCompare = options.PartialCompare;
  CaseInsensitive = options.CaseInsensitive;
  TSQLMemLexer lexer(text, nullptr);
  // NextStatement returns false for a text with no statement, for example only blanks.
  if (!lexer.NextStatement()) SQLMemError(SQLMemCode::ExpressionParseTextBlankSQLCommand, SQLMemBlankSQLCommand);
  ParseCondition(lexer);
  // The lexer is local to this call, so the borrowed pointer would outlive it if it were kept.
  lexer_ = nullptr;  // the lexer ends here
}
