// The formula of a scenario: an expression over the input names. The program parses it
// itself (to check what it may hold, to name positions and to write it for R and Python)
// and hands muparser a canonical text of the same expression to evaluate fast, once per
// iteration. Each thread of a run uses its own Formula.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace mu {
class Parser;
}

namespace veltra {

struct FormulaTree;

/// The deepest nesting of parentheses, function calls and conditionals (`c ? a : b`) a
/// formula may have. R parses no deeper than 48 levels of parentheses, and the scripts
/// add a few levels of their own.
constexpr int MaxFormulaNesting = 32;
/// The most operations (operators, function calls) a formula may hold. Python compiles
/// no longer chain than about 1000 powers or 3000 sums.
constexpr int MaxFormulaOperations = 500;

class Formula
{
public:
    /// Compiles text over the variables `names`. Throws VeltraError naming the position
    /// (1-based) of the first fault: what FormulaLanguageError refuses, an unknown name, a
    /// syntax error ("formula, position 5: unknown name \"Q\""), or a part made of numbers
    /// alone that has no finite value ("min(A, 1/0)"). A name that no input may take
    /// (ReservedInputName) is refused naming the input.
    Formula(const QString& text, const QStringList& names);
    ~Formula();
    Formula(const Formula&) = delete;
    Formula& operator=(const Formula&) = delete;

    /// The values of the variables, in the order of `names`; set them, then evaluate().
    double* values() { return m_values.data(); }
    /// The formula's value at values(). NaN when any operation on the way gives no finite
    /// value, even one whose result a later operation hides (min(A, 1/0), 0 * exp(1000),
    /// 1/0 > 0): fault() then names it. Also NaN or infinite when an input's value is.
    double evaluate() const;
    /// Why the last evaluate() gave no finite value: the message naming the position of
    /// the first operation that gave none ("formula, position 7: division by zero",
    /// "formula, position 1: \"exp\" gives no finite value"), or an empty text when the
    /// value was finite or an input's value was not.
    QString fault() const { return m_fault; }
    /// The input names the formula uses, in the order of `names`.
    QStringList usedNames() const;

    const QString& text() const { return m_text; }

private:
    QString m_text;
    QStringList m_names;
    std::vector<double> m_values;
    std::unique_ptr<FormulaTree> m_tree;
    std::unique_ptr<mu::Parser> m_parser;
    mutable QString m_fault;
};

/// Checks a formula as the scenario window does while it is typed: compiles it and
/// evaluates it once at the given values; an empty text when it is fine, otherwise the
/// message naming the position.
QString CheckFormula(const QString& text, const QStringList& names, const QList<double>& values);

/// What the formula's language refuses in text, whatever the inputs are and even while
/// the formula is incomplete, as the message "formula, position 5: ..."; empty when none:
/// a control character, a character or operator the language lacks (an assignment "=",
/// "+=", ...; "&&"), a list of expressions (a "," outside a function's arguments), a
/// function the language lacks, a number out of range, a nesting deeper than
/// MaxFormulaNesting or more than MaxFormulaOperations operations. The language: numbers,
/// input names, + - * / ^, the comparisons < <= > >= == != (1 or 0), c ? a : b,
/// parentheses and exp log log10 sqrt abs min max.
QString FormulaLanguageError(const QString& text);

/// Why no input may be called `name`, or an empty text: the name is one of the
/// evaluator's functions or constants ("_pi", "exp", "sin", ...).
QString ReservedInputName(const QString& name);

enum class FormulaTarget
{
    R,
    Python
};

/// The formula as an expression of R or Python over vectors: input "BW" becomes
/// x[["BW"]] or x["BW"], min and max their element-wise forms, comparisons and
/// conditionals ifelse()/np.where(), with parentheses wherever the languages' precedence
/// differs. Throws VeltraError as Formula does.
QString WriteFormula(const QString& text, const QStringList& names, FormulaTarget target);

} // namespace veltra
