#pragma once
// The control words the RTF reader acts on, each a number found by one look-up in a fixed
// table, so the reader picks a word's handler by a switch instead of comparing strings:
// a record has hundreds of thousands of words. Words it does not act on are Other.

#include <cstdint>
#include <string_view>

namespace richtext {

// Every word by its own name, in order; a word that is a C++ keyword takes a trailing underscore.
// A word the reader comes to act on is added here, and read in its switch.
#define RTF_WORDS(X)                                                                                                  \
    X(ab) X(af) X(ai) X(ansicpg) X(b) X(bin) X(blue) X(brdrb) X(brdrnone) X(brdrtbl) X(brdrw) X(bullet) X(caps)     \
    X(cb) X(cbpat) X(cell) X(cellx) X(cf) X(chcbpat) X(chdate) X(chftn) X(chpgn) X(clbrdrb) X(clbrdrl) X(clbrdrr)  \
    X(clbrdrt) X(clcbpat) X(clcfpat) X(clmgf) X(clmrg) X(clshdng) X(clvmgf) X(clvmrg) X(colorschememapping)        \
    X(colortbl) X(cpg) X(datastore) X(dbch) X(deff) X(do_) X(dptxbxtext) X(emdash) X(emspace) X(endash)            \
    X(enspace) X(expnd) X(expndtw) X(f) X(fcharset) X(ffdefres) X(ffl) X(ffres) X(fi) X(fldinst) X(fldlock)       \
    X(fldrslt) X(fonttbl)                                                                                         \
    X(footer) X(footerf) X(footerl) X(footerr) X(footery) X(footnote) X(formfield) X(fs) X(ftnalt) X(generator)    \
    X(green) X(header) X(headerf) X(headerl) X(headerr) X(headery) X(hich) X(highlight) X(htmautsp) X(i) X(ilvl)     \
    X(info)                                                                                                       \
    X(intbl) X(itap) X(keep) X(keepn) X(landscape) X(latentstyles) X(ldblquote) X(levelfollow) X(levelnfc)         \
    X(levelnfcn) X(levelnumbers) X(levelstartat) X(leveltext) X(lfolevel) X(li) X(line) X(list) X(listid)          \
    X(listlevel) X(listname) X(listoverride) X(listoverridetable) X(listtable) X(listtext) X(lndscpsxn) X(loch)    \
    X(lquote) X(ls) X(ltrch) X(margb) X(margbsxn) X(margl) X(marglsxn) X(margr) X(margrsxn) X(margt) X(margtsxn)   \
    X(nestcell) X(nestrow) X(nesttableprops) X(nonesttables) X(nonshppict) X(nosupersub) X(nowidctlpar) X(object)  \
    X(page) X(pagebb) X(paperh) X(paperw) X(par) X(pard) X(pghsxn) X(pgwsxn) X(pict) X(plain) X(pntext) X(qc)      \
    X(qj) X(ql) X(qmspace) X(qr) X(rdblquote) X(red) X(result) X(ri) X(row) X(rquote) X(rsidtbl) X(rtlch) X(sa)    \
    X(sb) X(sbkcol) X(sbkeven) X(sbknone) X(sbkodd) X(sbkpage) X(sect) X(sectd) X(shp) X(shpbottom) X(shpbxcolumn)  \
    X(shpbxmargin) X(shpbxpage) X(shpbymargin) X(shpbypage) X(shpbypara) X(shpgrp) X(shpinst) X(shpleft)        \
    X(shppict) X(shpright) X(shprslt) X(shptop) X(shptxt) X(shpwr) X(sl) X(slmult) X(sn) X(sp)                    \
    X(strike) X(stshfdbch) X(stylesheet) X(sub) X(super) X(sv) X(tab) X(themedata) X(titlepg) X(trautofit)         \
    X(trgaph) X(trleft) X(trowd) X(u) X(uc) X(ul) X(ulnone) X(v) X(widctlpar) X(xmlnstbl)

class RtfWords {
public:
    enum Word : std::uint16_t {
#define RTF_WORD_ENUM(w) w,
        RTF_WORDS(RTF_WORD_ENUM)
#undef RTF_WORD_ENUM
        // Families read by what follows their beginning: \trpadd…, \clpad…, \trbrdr… and the
        // note numberings \ftnn…, \sftnn…, \aftnn…, \saftnn….
        trpaddAny,
        clpadAny,
        trbrdrAny,
        noteNumbering,
        Other  // a word the reader does not act on
    };
    static Word of(std::string_view word);
    // Whether the word is one of a table row's or cell's (it begins with "tr" or "cl").
    static bool rowOrCell(Word word);
};

}  // namespace richtext
