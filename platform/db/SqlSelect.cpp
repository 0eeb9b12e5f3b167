/*
 * Cuts a select into tokens, each with its parenthesis depth, and accepts it only when one named
 * table follows the top-level from and nothing at that level joins, groups or combines rows. parse
 * runs tokenize once, scans the tokens for reasons to refuse, then hands each item of the select
 * list to parseItem. A refusal returns early with the reason set and the table empty, which is
 * what isSingleTable tests, so the table must be filled in only after the last refusal.
 */
#include "platform/db/SqlSelect.h"

#include "platform/db/SqlIdentifier.h"

#include <QSet>

namespace db {

namespace {

struct Token {
    enum Kind { Word, Quoted, Literal, Number, Punct } kind;
    QString text;
    int begin = 0;
    int end = 0;   // one past the last character
    int depth = 0; // parenthesis depth of the token
    bool is(const char* word) const { return kind == Word && text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0; }
};

// Half of a surrogate pair is not a letter by itself, so everything above 127 counts, which keeps
// names outside the basic plane in one token.
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c.unicode() > 127; }

QList<Token> tokenize(const QString& s) {
    QList<Token> out;
    int depth = 0;
    int i = 0;
    const int n = s.size();
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) { ++i; continue; }
        if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
            while (i < n && s[i] != u'\n') ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            const int e = s.indexOf(QLatin1String("*/"), i + 2);
            // An unclosed comment swallows the rest of the text.
            i = e < 0 ? n : e + 2;
            continue;
        }
        Token t{Token::Punct, {}, i, i + 1, depth};
        if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            int j = i + 1;
            while (j < n) {
                if (s[j] == close) {
                    // A doubled closing quote stays inside the token: 'it''s' is one literal.
                    // Brackets have no such escape, so the first ] ends the name.
                    if (j + 1 < n && s[j + 1] == close && close != u']') { j += 2; continue; }
                    break;
                }
                ++j;
            }
            t.kind = c == u'\'' ? Token::Literal : Token::Quoted;
            t.end = qMin(j + 1, n);
        } else if (c.isDigit()) {
            int j = i;
            while (j < n && (s[j].isLetterOrNumber() || s[j] == u'.')) ++j;
            t.kind = Token::Number;
            t.end = j;
        } else if (isWordChar(c)) {
            int j = i;
            while (j < n && isWordChar(s[j])) ++j;
            t.kind = Token::Word;
            t.end = j;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            // Both parentheses carry the depth outside them: in max(a) the four tokens have depths
            // 0, 0, 1, 0.
            t.depth = --depth;
        }
        t.text = s.mid(t.begin, t.end - t.begin);
        out.push_back(t);
        i = t.end;
    }
    return out;
}

bool isName(const Token& t) {
    return (t.kind == Token::Word && !SqlIdentifier::isReserved(t.text)) || t.kind == Token::Quoted;
}

SqlSelect::Item parseItem(const QList<Token>& tk) {
    SqlSelect::Item item;
    if (tk.isEmpty()) return item;
    const Token& last = tk.back();
    if (last.text == QLatin1String("*")) {
        item.star = true;
        return item;
    }
    // Split off "as alias" or a trailing bare alias after a plain column.
    QList<Token> expr = tk;
    QString alias;
    // count(*) as n gets the name n but no column, since four tokens remain once the alias is cut
    // off.
    if (expr.size() >= 3 && expr[expr.size() - 2].is("as") && isName(last)) {
        alias = SqlIdentifier::unquoted(last.text);
        expr = expr.mid(0, expr.size() - 2);
    } else if (expr.size() >= 2 && isName(last) && isName(expr[expr.size() - 2])) {
        // T.a b ends in two names in a row, so b is the alias and T.a remains; T.a alone has a dot
        // before its last name and is left whole.
        alias = SqlIdentifier::unquoted(last.text);
        expr = expr.mid(0, expr.size() - 1);
    }
    if (expr.size() == 1 && isName(expr[0])) {
        item.column = SqlIdentifier::unquoted(expr[0].text);
    } else if (expr.size() == 3 && isName(expr[0]) && expr[1].text == QLatin1String(".") && isName(expr[2])) {
        item.column = SqlIdentifier::unquoted(expr[2].text);
    }
    item.name = alias.isEmpty() ? item.column : alias;
    return item;
}

}  // namespace

SqlSelect SqlSelect::parse(const QString& sql) {
    SqlSelect out;
    const QList<Token> tk = tokenize(sql);
    if (tk.isEmpty() || !tk[0].is("select")) {
        out.reason_ = QStringLiteral("the text is not a select");
        return out;
    }
    int from = -1;
    for (int i = 1; i < tk.size(); ++i) {
        const Token& t = tk[i];
        // Tokens inside parentheses belong to subqueries or calls, so a from or union there does
        // not count.
        if (t.depth != 0) continue;
        if (from < 0 && t.is("from")) from = i;
        if (t.is("union") || t.is("intersect") || t.is("except")) {
            out.reason_ = QStringLiteral("the select combines several results");
            return out;
        }
        if (t.is("group") || t.is("having")) {
            out.reason_ = QStringLiteral("the select groups its rows");
            return out;
        }
        if (t.is("join")) {
            out.reason_ = QStringLiteral("the select joins several tables");
            return out;
        }
    }
    if (from < 0) {
        out.reason_ = QStringLiteral("the select has no table");
        return out;
    }
    if (tk.size() > 1 && tk[1].is("distinct")) {
        out.reason_ = QStringLiteral("the select drops duplicate rows");
        return out;
    }
    int end = from + 1;
    static const char* const clauses[] = {"where", "order", "limit", "offset", "for", "window"};
    while (end < tk.size()) {
        bool clause = false;
        if (tk[end].depth == 0)
            for (const char* c : clauses) clause = clause || tk[end].is(c);
        if (clause) break;
        ++end;
    }
    const QList<Token> fromTk = tk.mid(from + 1, end - from - 1);
    // One, two or three tokens can pass: T, T x, T as x. A, B and main.T have three as well, but
    // no "as" in the middle.
    const bool plain = !fromTk.isEmpty() && isName(fromTk[0]) &&
                       (fromTk.size() == 1 || (fromTk.size() == 2 && isName(fromTk[1])) ||
                        (fromTk.size() == 3 && fromTk[1].is("as") && isName(fromTk[2])));
    if (!plain) {
        out.reason_ = QStringLiteral("the select does not read exactly one table");
        return out;
    }
    // The select list, split at its top-level commas.
    QList<Token> cur;
    for (int i = 1; i < from; ++i) {
        if (tk[i].depth == 0 && tk[i].text == QLatin1String(",")) {
            out.items_.push_back(parseItem(cur));
            cur.clear();
        } else {
            cur.push_back(tk[i]);
        }
    }
    // The last item has no comma after it to close it.
    out.items_.push_back(parseItem(cur));
    out.table_ = SqlIdentifier::unquoted(fromTk[0].text);
    // Cut from the source, so spacing and comments inside stay as written: in "select a, b from T"
    // the list runs from 7 to 11 and gives "a, b".
    out.selectList_ = sql.mid(tk[1].begin, tk[from - 1].end - tk[1].begin);
    out.fromText_ = sql.mid(fromTk.front().begin, fromTk.back().end - fromTk.front().begin);
    return out;
}

}  // namespace db
