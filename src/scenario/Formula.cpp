#include "scenario/Formula.h"

#include "util/VeltraError.h"

#include <muParser.h>

#include <QList>
#include <QLocale>
#include <QSet>
#include <algorithm>
#include <cfenv>
#include <cmath>
#include <limits>

namespace veltra {

namespace {

// A formula longer than this is not one a user typed.
constexpr qsizetype MaxFormulaLength = 10000;

// A fault of the formula at a position (0-based; the text's length for its end).
struct Fault
{
    qsizetype position;
    QString what;
};

[[noreturn]] void Fail(qsizetype position, const QString& what)
{
    throw Fault{position, what};
}

QString FaultText(const Fault& fault)
{
    return QStringLiteral("formula, position %1: %2").arg(fault.position + 1).arg(fault.what);
}

// An input's value that is not finite: the formula is not to blame.
struct InputNotFinite
{
};

struct FunctionInfo
{
    enum class Id
    {
        Exp,
        Log,
        Log10,
        Sqrt,
        Abs,
        Min,
        Max
    };
    Id id;
    const char* name;
    int minArguments;
    int maxArguments;
    const char* r;
    const char* python;
};

// The formula's functions; min and max take any number of arguments, as muparser's do.
constexpr FunctionInfo Functions[] = {
    {FunctionInfo::Id::Exp, "exp", 1, 1, "exp", "np.exp"},
    {FunctionInfo::Id::Log, "log", 1, 1, "log", "np.log"},
    {FunctionInfo::Id::Log10, "log10", 1, 1, "log10", "np.log10"},
    {FunctionInfo::Id::Sqrt, "sqrt", 1, 1, "sqrt", "np.sqrt"},
    {FunctionInfo::Id::Abs, "abs", 1, 1, "abs", "np.abs"},
    {FunctionInfo::Id::Min, "min", 1, MaxFormulaOperations, "pmin", "elementwise_min"},
    {FunctionInfo::Id::Max, "max", 1, MaxFormulaOperations, "pmax", "elementwise_max"},
};

int FunctionIndex(const QString& name)
{
    for (int i = 0; i < int(std::size(Functions)); ++i)
        if (name == QLatin1String(Functions[i].name))
            return i;
    return -1;
}

// --- tokens ------------------------------------------------------------------------------

struct Token
{
    enum class Kind
    {
        Number,
        Name,
        Operator, // + - * / ^ < <= > >= == !=
        Open,
        Close,
        Comma,
        Question,
        Colon,
        End
    };
    Kind kind;
    QString text;
    qsizetype position;
    double value = 0;
};

bool IsAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool IsAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool IsControl(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7F || c.category() == QChar::Other_Control;
}

QList<Token> Lex(const QString& text)
{
    QList<Token> tokens;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = text.at(i);
        const QChar next = i + 1 < n ? text.at(i + 1) : QChar();
        if (c == u' ') {
            ++i;
        } else if (IsControl(c)) {
            Fail(
                i,
                QStringLiteral("control character U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0')));
        } else if (IsAsciiDigit(c) || (c == u'.' && IsAsciiDigit(next))) {
            const qsizetype start = i;
            while (i < n && IsAsciiDigit(text.at(i)))
                ++i;
            if (i < n && text.at(i) == u'.') {
                ++i;
                while (i < n && IsAsciiDigit(text.at(i)))
                    ++i;
            }
            if (i < n && (text.at(i) == u'e' || text.at(i) == u'E')) {
                qsizetype j = i + 1;
                if (j < n && (text.at(j) == u'+' || text.at(j) == u'-'))
                    ++j;
                if (j < n && IsAsciiDigit(text.at(j))) {
                    i = j;
                    while (i < n && IsAsciiDigit(text.at(i)))
                        ++i;
                }
            }
            if (i < n && (IsAsciiLetter(text.at(i)) || text.at(i) == u'_' || text.at(i) == u'.')) {
                while (i < n && (IsAsciiLetter(text.at(i)) || IsAsciiDigit(text.at(i)) ||
                                 text.at(i) == u'_' || text.at(i) == u'.'))
                    ++i;
                Fail(start,
                     QStringLiteral("\"%1\" is not a number").arg(text.mid(start, i - start)));
            }
            Token token{Token::Kind::Number, text.mid(start, i - start), start};
            token.value = token.text.toDouble();
            if (!std::isfinite(token.value))
                Fail(start, QStringLiteral("the number %1 is out of range").arg(token.text));
            tokens << token;
        } else if (IsAsciiLetter(c) || c == u'_') {
            const qsizetype start = i;
            while (i < n &&
                   (IsAsciiLetter(text.at(i)) || IsAsciiDigit(text.at(i)) || text.at(i) == u'_'))
                ++i;
            tokens << Token{Token::Kind::Name, text.mid(start, i - start), start};
        } else {
            const QString two = text.mid(i, 2);
            static const QStringList assignments{QStringLiteral("+="), QStringLiteral("-="),
                                                 QStringLiteral("*="), QStringLiteral("/="),
                                                 QStringLiteral("^=")};
            if (two == u"<=" || two == u">=" || two == u"==" || two == u"!=") {
                tokens << Token{Token::Kind::Operator, two, i};
                i += 2;
            } else if (assignments.contains(two) || c == u'=') {
                const QString op = c == u'=' ? QStringLiteral("=") : two;
                Fail(i, QStringLiteral("\"%1\" assigns a value; the formula is one expression "
                                       "over the inputs")
                            .arg(op));
            } else if (two == u"&&" || two == u"||") {
                Fail(i, QStringLiteral("\"%1\" is not an operator of the formula").arg(two));
            } else if (QStringLiteral("+-*/^<>").contains(c)) {
                tokens << Token{Token::Kind::Operator, QString(c), i++};
            } else if (c == u'(') {
                tokens << Token{Token::Kind::Open, QString(c), i++};
            } else if (c == u')') {
                tokens << Token{Token::Kind::Close, QString(c), i++};
            } else if (c == u',') {
                tokens << Token{Token::Kind::Comma, QString(c), i++};
            } else if (c == u'?') {
                tokens << Token{Token::Kind::Question, QString(c), i++};
            } else if (c == u':') {
                tokens << Token{Token::Kind::Colon, QString(c), i++};
            } else {
                Fail(i, QStringLiteral("\"%1\" is not part of a formula").arg(c));
            }
        }
    }
    tokens << Token{Token::Kind::End, QString(), n};
    return tokens;
}

// What the language refuses in the order of the tokens, whether or not the formula is
// complete: a comma that is not between a function's arguments, a function the language
// lacks, too deep a nesting, too many operations. A conditional nests everything after
// its "?" up to the end of its group or argument (it binds loosest and to the right).
void CheckStructure(const QList<Token>& tokens)
{
    struct Frame
    {
        bool call;
        int conditionals;
    };
    QList<Frame> frames{{false, 0}};
    int depth = 0;
    int operations = 0;
    auto deeper = [&depth](qsizetype position) {
        if (++depth > MaxFormulaNesting)
            Fail(position, QStringLiteral("nested deeper than %1 levels of parentheses, "
                                          "function calls and conditionals")
                               .arg(MaxFormulaNesting));
    };
    auto operation = [&operations](qsizetype position) {
        if (++operations > MaxFormulaOperations)
            Fail(position, QStringLiteral("more than %1 operations").arg(MaxFormulaOperations));
    };
    for (qsizetype k = 0; k < tokens.size(); ++k) {
        const Token& token = tokens.at(k);
        switch (token.kind) {
        case Token::Kind::Name:
            if (tokens.at(k + 1).kind == Token::Kind::Open) {
                if (FunctionIndex(token.text) < 0)
                    Fail(token.position, QStringLiteral("unknown function \"%1\"").arg(token.text));
                operation(token.position);
            }
            break;
        case Token::Kind::Open:
            deeper(token.position);
            frames << Frame{k > 0 && tokens.at(k - 1).kind == Token::Kind::Name, 0};
            break;
        case Token::Kind::Close:
            if (frames.size() > 1) {
                depth -= 1 + frames.last().conditionals;
                frames.removeLast();
            }
            break;
        case Token::Kind::Comma:
            if (!frames.last().call)
                Fail(token.position, QStringLiteral("\",\" outside a function's arguments; the "
                                                    "formula is one expression, not a list"));
            depth -= frames.last().conditionals;
            frames.last().conditionals = 0;
            break;
        case Token::Kind::Question:
            deeper(token.position);
            ++frames.last().conditionals;
            operation(token.position);
            break;
        case Token::Kind::Operator:
            operation(token.position);
            break;
        default:
            break;
        }
    }
}

} // namespace

// --- the expression tree -------------------------------------------------------------------

struct FormulaNode
{
    enum class Kind
    {
        Number,
        Input,
        Negate,
        Add,
        Subtract,
        Multiply,
        Divide,
        Power,
        Less,
        LessEqual,
        Greater,
        GreaterEqual,
        Equal,
        NotEqual,
        Conditional,
        Call
    };
    Kind kind;
    qsizetype position; // of the operator, the function's name or the value
    double value = 0;
    int index = -1; // the input's or the function's
    std::vector<int> children;
};

struct FormulaTree
{
    std::vector<FormulaNode> nodes;
    int root = -1;
};

namespace {

using Kind = FormulaNode::Kind;

const char* OperatorText(Kind kind)
{
    switch (kind) {
    case Kind::Add:
        return "+";
    case Kind::Subtract:
        return "-";
    case Kind::Multiply:
        return "*";
    case Kind::Divide:
        return "/";
    case Kind::Power:
        return "^";
    case Kind::Less:
        return "<";
    case Kind::LessEqual:
        return "<=";
    case Kind::Greater:
        return ">";
    case Kind::GreaterEqual:
        return ">=";
    case Kind::Equal:
        return "==";
    case Kind::NotEqual:
        return "!=";
    default:
        return "";
    }
}

// Recursive descent in muparser's precedence, loosest first: c ? a : b (to the right),
// comparisons, + -, * /, a sign, ^ (to the right; its exponent may carry a sign), then
// numbers, names, calls and groups. "-A^2" is -(A^2), "2^-A^2" is 2^(-(A^2)).
class Parser
{
public:
    Parser(const QList<Token>& tokens, const QStringList& names, FormulaTree& tree)
        : m_tokens(tokens), m_names(names), m_tree(tree)
    {
    }

    int parse()
    {
        const int root = conditional();
        if (peek().kind != Token::Kind::End)
            unexpected();
        return root;
    }

private:
    const Token& peek() const { return m_tokens.at(m_at); }
    const Token& take() { return m_tokens.at(m_at++); }

    [[noreturn]] void unexpected() const
    {
        const Token& token = peek();
        if (token.kind == Token::Kind::End)
            Fail(token.position, QStringLiteral("the formula ends too early"));
        Fail(token.position, QStringLiteral("unexpected \"%1\"").arg(token.text));
    }

    int add(Kind kind, qsizetype position, std::vector<int> children = {})
    {
        m_tree.nodes.push_back(FormulaNode{kind, position, 0, -1, std::move(children)});
        return int(m_tree.nodes.size() - 1);
    }

    int conditional()
    {
        const int condition = comparison();
        if (peek().kind != Token::Kind::Question)
            return condition;
        const qsizetype position = take().position;
        const int then = conditional();
        if (peek().kind != Token::Kind::Colon) {
            if (peek().kind == Token::Kind::End)
                Fail(peek().position,
                     QStringLiteral("the conditional at position %1 lacks its \":\"")
                         .arg(position + 1));
            unexpected();
        }
        take();
        const int otherwise = conditional();
        return add(Kind::Conditional, position, {condition, then, otherwise});
    }

    int comparison()
    {
        int left = sum();
        static const QList<std::pair<QString, Kind>> operators{
            {QStringLiteral("<"), Kind::Less},    {QStringLiteral("<="), Kind::LessEqual},
            {QStringLiteral(">"), Kind::Greater}, {QStringLiteral(">="), Kind::GreaterEqual},
            {QStringLiteral("=="), Kind::Equal},  {QStringLiteral("!="), Kind::NotEqual}};
        for (;;) {
            const Token& token = peek();
            if (token.kind != Token::Kind::Operator)
                return left;
            const auto found =
                std::find_if(operators.begin(), operators.end(),
                             [&token](const auto& entry) { return entry.first == token.text; });
            if (found == operators.end())
                return left;
            take();
            left = add(found->second, token.position, {left, sum()});
        }
    }

    int sum()
    {
        int left = product();
        while (peek().kind == Token::Kind::Operator &&
               (peek().text == u"+" || peek().text == u"-")) {
            const Token& token = take();
            left = add(token.text == u"+" ? Kind::Add : Kind::Subtract, token.position,
                       {left, product()});
        }
        return left;
    }

    int product()
    {
        int left = signedPower();
        while (peek().kind == Token::Kind::Operator &&
               (peek().text == u"*" || peek().text == u"/")) {
            const Token& token = take();
            left = add(token.text == u"*" ? Kind::Multiply : Kind::Divide, token.position,
                       {left, signedPower()});
        }
        return left;
    }

    int signedPower()
    {
        if (peek().kind == Token::Kind::Operator && (peek().text == u"+" || peek().text == u"-")) {
            const Token& sign = take();
            const int operand = signedPower();
            return sign.text == u"-" ? add(Kind::Negate, sign.position, {operand}) : operand;
        }
        const int base = primary();
        if (peek().kind == Token::Kind::Operator && peek().text == u"^") {
            const qsizetype position = take().position;
            return add(Kind::Power, position, {base, signedPower()});
        }
        return base;
    }

    int primary()
    {
        const Token& token = peek();
        switch (token.kind) {
        case Token::Kind::Number: {
            take();
            const int node = add(Kind::Number, token.position);
            m_tree.nodes[size_t(node)].value = token.value;
            return node;
        }
        case Token::Kind::Name: {
            take();
            if (peek().kind == Token::Kind::Open)
                return call(token);
            const int index = int(m_names.indexOf(token.text));
            if (index < 0)
                Fail(token.position, QStringLiteral("unknown name \"%1\"").arg(token.text));
            const int node = add(Kind::Input, token.position);
            m_tree.nodes[size_t(node)].index = index;
            return node;
        }
        case Token::Kind::Open: {
            take();
            const int inner = conditional();
            if (peek().kind != Token::Kind::Close)
                unexpected();
            take();
            return inner;
        }
        default:
            unexpected();
        }
    }

    int call(const Token& name)
    {
        const int function = FunctionIndex(name.text);
        if (function < 0)
            Fail(name.position, QStringLiteral("unknown function \"%1\"").arg(name.text));
        take(); // (
        std::vector<int> arguments;
        if (peek().kind != Token::Kind::Close) {
            arguments.push_back(conditional());
            while (peek().kind == Token::Kind::Comma) {
                take();
                arguments.push_back(conditional());
            }
        }
        if (peek().kind != Token::Kind::Close)
            unexpected();
        take();
        const FunctionInfo& info = Functions[function];
        if (int(arguments.size()) < info.minArguments || int(arguments.size()) > info.maxArguments)
            Fail(name.position,
                 info.maxArguments == 1
                     ? QStringLiteral("%1 takes one argument").arg(name.text)
                     : QStringLiteral("%1 takes at least one argument").arg(name.text));
        const int node = add(Kind::Call, name.position, std::move(arguments));
        m_tree.nodes[size_t(node)].index = function;
        return node;
    }

    const QList<Token>& m_tokens;
    const QStringList& m_names;
    FormulaTree& m_tree;
    qsizetype m_at = 0;
};

// The value of a node with every operation checked: the first one that gives no finite
// value (or divides by zero) is a Fault at its position. A conditional evaluates only the
// branch it takes, as muparser does.
double Checked(const FormulaTree& tree, int index, const double* values)
{
    const FormulaNode& node = tree.nodes[size_t(index)];
    auto operand = [&](size_t k) { return Checked(tree, node.children[k], values); };
    auto finite = [&node](double value, const char* what) {
        if (!std::isfinite(value))
            Fail(node.position, QStringLiteral("\"%1\" gives no finite value").arg(what));
        return value;
    };
    switch (node.kind) {
    case Kind::Number:
        return node.value;
    case Kind::Input: {
        const double value = values[node.index];
        if (!std::isfinite(value))
            throw InputNotFinite{};
        return value;
    }
    case Kind::Negate:
        return -operand(0);
    case Kind::Add:
    case Kind::Subtract:
    case Kind::Multiply:
    case Kind::Power: {
        const double a = operand(0), b = operand(1);
        const double value = node.kind == Kind::Add        ? a + b
                             : node.kind == Kind::Subtract ? a - b
                             : node.kind == Kind::Multiply ? a * b
                                                           : std::pow(a, b);
        return finite(value, OperatorText(node.kind));
    }
    case Kind::Divide: {
        const double a = operand(0), b = operand(1);
        if (b == 0)
            Fail(node.position, QStringLiteral("division by zero"));
        return finite(a / b, "/");
    }
    case Kind::Less:
        return operand(0) < operand(1) ? 1 : 0;
    case Kind::LessEqual:
        return operand(0) <= operand(1) ? 1 : 0;
    case Kind::Greater:
        return operand(0) > operand(1) ? 1 : 0;
    case Kind::GreaterEqual:
        return operand(0) >= operand(1) ? 1 : 0;
    case Kind::Equal:
        return operand(0) == operand(1) ? 1 : 0;
    case Kind::NotEqual:
        return operand(0) != operand(1) ? 1 : 0;
    case Kind::Conditional:
        return operand(0) != 0 ? operand(1) : operand(2);
    case Kind::Call: {
        const FunctionInfo& function = Functions[node.index];
        using Id = FunctionInfo::Id;
        if (function.id == Id::Min || function.id == Id::Max) {
            double value = operand(0);
            for (size_t k = 1; k < node.children.size(); ++k)
                value = function.id == Id::Min ? std::min(value, operand(k))
                                               : std::max(value, operand(k));
            return value;
        }
        const double x = operand(0);
        const double value = function.id == Id::Exp     ? std::exp(x)
                             : function.id == Id::Log   ? std::log(x)
                             : function.id == Id::Log10 ? std::log10(x)
                             : function.id == Id::Sqrt  ? std::sqrt(x)
                                                        : std::abs(x);
        return finite(value, function.name);
    }
    }
    return std::numeric_limits<double>::quiet_NaN();
}

// Marks the nodes made of numbers alone; returns whether `index` is one.
bool MarkConstant(const FormulaTree& tree, int index, std::vector<bool>& constant)
{
    const FormulaNode& node = tree.nodes[size_t(index)];
    bool all = node.kind != Kind::Input;
    for (int child : node.children)
        all = MarkConstant(tree, child, constant) && all;
    constant[size_t(index)] = all;
    return all;
}

// Refuses a largest part of numbers alone that has no finite value, such as the 1/0 of
// min(A, 1/0), before anything runs: it would fail in every iteration.
void CheckConstantParts(const FormulaTree& tree, int index, const std::vector<bool>& constant)
{
    if (constant[size_t(index)]) {
        Checked(tree, index, nullptr);
        return;
    }
    for (int child : tree.nodes[size_t(index)].children)
        CheckConstantParts(tree, child, constant);
}

// The tree of a complete formula over names; Fault on the first fault.
FormulaTree Parse(const QString& text, const QStringList& names)
{
    if (text.size() > MaxFormulaLength)
        throw VeltraError(
            QStringLiteral("formula: longer than %1 characters").arg(MaxFormulaLength));
    if (text.trimmed().isEmpty())
        throw VeltraError(QStringLiteral("formula: empty"));
    FormulaTree tree;
    try {
        const QList<Token> tokens = Lex(text);
        CheckStructure(tokens);
        tree.root = Parser(tokens, names, tree).parse();
        std::vector<bool> constant(tree.nodes.size(), false);
        MarkConstant(tree, tree.root, constant);
        CheckConstantParts(tree, tree.root, constant);
    } catch (const Fault& fault) {
        throw VeltraError(FaultText(fault));
    }
    return tree;
}

enum class Target
{
    Muparser,
    R,
    Python
};

// How tightly a node's text binds in a target: 6 for what needs no parentheses.
int Binding(const FormulaNode& node, Target target)
{
    switch (node.kind) {
    case Kind::Number:
    case Kind::Input:
    case Kind::Call:
        return 6;
    case Kind::Power:
        return 5;
    case Kind::Negate:
        return 4;
    case Kind::Multiply:
    case Kind::Divide:
        return 3;
    case Kind::Add:
    case Kind::Subtract:
        return 2;
    case Kind::Conditional:
        return target == Target::Muparser ? 0 : 6;
    default: // comparisons: Python writes them as np.where(...)
        return target == Target::Python ? 6 : 1;
    }
}

QString Emit(const FormulaTree& tree, int index, const QStringList& names, Target target)
{
    const FormulaNode& node = tree.nodes[size_t(index)];
    auto child = [&](size_t k, bool wrap) {
        const QString text = Emit(tree, node.children[k], names, target);
        return wrap ? u'(' + text + u')' : text;
    };
    auto binding = [&](size_t k) { return Binding(tree.nodes[size_t(node.children[k])], target); };
    switch (node.kind) {
    case Kind::Number:
        return QString::number(node.value, 'g', QLocale::FloatingPointShortest);
    case Kind::Input:
        switch (target) {
        case Target::Muparser:
            return names.at(node.index);
        case Target::R:
            return QStringLiteral("x[[\"%1\"]]").arg(names.at(node.index));
        case Target::Python:
            return QStringLiteral("x[\"%1\"]").arg(names.at(node.index));
        }
        break;
    case Kind::Negate:
        return u'-' + child(0, binding(0) < 5);
    case Kind::Add:
    case Kind::Subtract:
    case Kind::Multiply:
    case Kind::Divide:
    case Kind::Power: {
        // Left to right, but the power to the right; a signed exponent gets parentheses.
        const int own = Binding(node, target);
        const bool power = node.kind == Kind::Power;
        const QString op = power && target == Target::Python
                               ? QStringLiteral("**")
                               : QString::fromLatin1(OperatorText(node.kind));
        return child(0, binding(0) < own || (power && binding(0) == own)) + u' ' + op + u' ' +
               child(1, binding(1) < own || (!power && binding(1) == own));
    }
    case Kind::Conditional:
        if (target == Target::Muparser)
            return child(0, binding(0) <= 0) + QStringLiteral(" ? ") + child(1, binding(1) <= 0) +
                   QStringLiteral(" : ") + child(2, binding(2) <= 0);
        return QStringLiteral("%1(%2, %3, %4)")
            .arg(target == Target::R ? QStringLiteral("ifelse") : QStringLiteral("np.where"),
                 child(0, false), child(1, false), child(2, false));
    case Kind::Call: {
        const FunctionInfo& function = Functions[node.index];
        QStringList arguments;
        for (size_t k = 0; k < node.children.size(); ++k)
            arguments << child(k, false);
        return QLatin1String(target == Target::R        ? function.r
                             : target == Target::Python ? function.python
                                                        : function.name) +
               u'(' + arguments.join(QStringLiteral(", ")) + u')';
    }
    default: {
        // A comparison gives 1 or 0. R's are not associative and Python's chain, so a
        // comparison inside another is parenthesised; numpy's are booleans, whose sums are
        // no counts, so Python gets 1.0 and 0.0.
        const QString text = child(0, binding(0) <= 1) + u' ' +
                             QLatin1String(OperatorText(node.kind)) + u' ' +
                             child(1, binding(1) <= 1);
        return target == Target::Python ? QStringLiteral("np.where(%1, 1.0, 0.0)").arg(text) : text;
    }
    }
    return QString();
}

// The names no input may take: muparser's functions and constants.
const QSet<QString>& ReservedNames()
{
    static const QSet<QString> names = [] {
        QSet<QString> all;
        mu::Parser parser;
        for (const auto& entry : parser.GetFunDef())
            all << QString::fromStdString(entry.first);
        for (const auto& entry : parser.GetConst())
            all << QString::fromStdString(entry.first);
        return all;
    }();
    return names;
}

} // namespace

Formula::Formula(const QString& text, const QStringList& names)
    : m_text(text), m_names(names), m_values(size_t(names.size()), 1.0)
{
    for (const QString& name : names) {
        const QString reserved = ReservedInputName(name);
        if (!reserved.isEmpty())
            throw VeltraError(QStringLiteral("input \"%1\": ").arg(name) + reserved);
    }
    m_tree = std::make_unique<FormulaTree>(Parse(text, names));
    // muparser gets the tree written out: every name and operator in it is one the tree
    // holds, and the tree's own evaluation stands behind each value (evaluate()). Its
    // optimizer stays off, so it computes the tree's operations in the tree's order.
    m_parser = std::make_unique<mu::Parser>();
    try {
        for (qsizetype i = 0; i < names.size(); ++i)
            m_parser->DefineVar(names.at(i).toStdString(), &m_values[size_t(i)]);
        m_parser->EnableOptimizer(false);
        m_parser->SetExpr(Emit(*m_tree, m_tree->root, names, Target::Muparser).toStdString());
        m_parser->Eval(); // compiles
    } catch (const mu::ParserError& error) {
        throw VeltraError(QStringLiteral("formula: the evaluator refuses it: ") +
                          QString::fromStdString(error.GetMsg()));
    }
}

Formula::~Formula() = default;

double Formula::evaluate() const
{
    // muparser's value stands unless an operation raised a floating-point exception on the
    // way (the flags are the thread's own and stay raised once raised) or the value is not
    // finite; then the tree's checked evaluation gives the value or names the operation.
    constexpr int Failures = FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW;
    if (std::fetestexcept(Failures))
        std::feclearexcept(Failures);
    double value = 0;
    try {
        value = m_parser->Eval();
    } catch (const mu::ParserError& error) {
        throw VeltraError(QStringLiteral("formula: ") + QString::fromStdString(error.GetMsg()));
    }
    if (std::isfinite(value) && !std::fetestexcept(Failures)) {
        if (!m_fault.isEmpty())
            m_fault.clear();
        return value;
    }
    std::feclearexcept(Failures);
    m_fault.clear();
    try {
        return Checked(*m_tree, m_tree->root, m_values.data());
    } catch (const Fault& fault) {
        m_fault = FaultText(fault);
    } catch (const InputNotFinite&) {
    }
    return std::numeric_limits<double>::quiet_NaN();
}

QStringList Formula::usedNames() const
{
    std::vector<bool> used(size_t(m_names.size()), false);
    for (const FormulaNode& node : m_tree->nodes)
        if (node.kind == Kind::Input)
            used[size_t(node.index)] = true;
    QStringList names;
    for (qsizetype i = 0; i < m_names.size(); ++i)
        if (used[size_t(i)])
            names << m_names.at(i);
    return names;
}

QString CheckFormula(const QString& text, const QStringList& names, const QList<double>& values)
{
    try {
        Formula formula(text, names);
        for (qsizetype i = 0; i < names.size() && i < values.size(); ++i)
            formula.values()[i] = values.at(i);
        if (!std::isfinite(formula.evaluate()))
            return formula.fault();
    } catch (const VeltraError& error) {
        return error.message();
    }
    return QString();
}

QString FormulaLanguageError(const QString& text)
{
    if (text.size() > MaxFormulaLength)
        return QStringLiteral("formula: longer than %1 characters").arg(MaxFormulaLength);
    try {
        CheckStructure(Lex(text));
    } catch (const Fault& fault) {
        return FaultText(fault);
    }
    return QString();
}

QString ReservedInputName(const QString& name)
{
    if (FunctionIndex(name) >= 0)
        return QStringLiteral("\"%1\" is a function of the formula").arg(name);
    if (ReservedNames().contains(name))
        return QStringLiteral("\"%1\" is a name the formula's evaluator keeps for a function "
                              "or constant of its own")
            .arg(name);
    return QString();
}

QString WriteFormula(const QString& text, const QStringList& names, FormulaTarget target)
{
    const FormulaTree tree = Parse(text, names);
    return Emit(tree, tree.root, names, target == FormulaTarget::R ? Target::R : Target::Python);
}

} // namespace veltra
