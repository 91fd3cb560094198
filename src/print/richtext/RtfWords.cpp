// The RTF control words the reader acts on.
#include "print/richtext/RtfWords.h"

#include "print/richtext/RichTextFormat.h"

#include <array>
#include <cstdint>
#include <iterator>
#include <string_view>

namespace rtf::detail {

namespace {

// Words with one id told apart by their value: underline types, shading
// patterns, border kinds, leaders.
const WordEntry kWords[] = {
    {"rtf", W_rtf, 0},
    {"ansi", W_ansi, 0},
    {"mac", W_mac, 0},
    {"pc", W_pc, 0},
    {"pca", W_pca, 0},
    {"ansicpg", W_ansicpg, 0},
    {"deff", W_deff, 0},
    {"deflang", W_deflang, 0},
    {"uc", W_uc, 0},
    {"fonttbl", W_fonttbl, 0},
    {"colortbl", W_colortbl, 0},
    {"pict", W_pict, 0},
    {"object", W_object, 0},
    {"objclass", W_objclass, 0},
    {"objdata", W_objdata, 0},
    {"result", W_result, 0},
    {"field", W_field, 0},
    {"fldinst", W_fldinst, 0},
    {"fldrslt", W_fldrslt, 0},
    {"pn", W_pn, 0},
    {"pntxtb", W_pntxtb, 0},
    {"pntxta", W_pntxta, 0},
    {"listtable", W_listtable, 0},
    {"listoverridetable", W_listoverridetable, 0},
    {"shppict", W_shppict, 0},
    {"stylesheet", W_skip, 0},
    {"info", W_skip, 0},
    {"header", W_skip, 0},
    {"headerl", W_skip, 0},
    {"headerr", W_skip, 0},
    {"headerf", W_skip, 0},
    {"footer", W_skip, 0},
    {"footerl", W_skip, 0},
    {"footerr", W_skip, 0},
    {"footerf", W_skip, 0},
    {"footnote", W_skip, 0},
    {"annotation", W_skip, 0},
    {"pntext", W_skip, kRegeneratedGroup},
    {"listtext", W_skip, kRegeneratedGroup},
    {"nonshppict", W_skip, kPictureCopyGroup},
    {"xe", W_skip, 0},
    {"tc", W_skip, 0},
    {"template", W_skip, 0},
    {"revtbl", W_skip, 0},
    {"rxe", W_skip, 0},
    {"txe", W_skip, 0},
    {"falt", W_fname, 0},
    {"fname", W_fname, 0},
    {"fnil", W_ffamily, 1},
    {"froman", W_ffamily, 2},
    {"fswiss", W_ffamily, 3},
    {"fmodern", W_ffamily, 4},
    {"fscript", W_ffamily, 5},
    {"fdecor", W_ffamily, 6},
    {"ftech", W_ffamily, 7},
    {"fbidi", W_ffamily, 8},
    {"fprq", W_fprq, 0},
    {"objname", W_skip, 0},
    {"leveltext", W_skip, 0},
    {"levelnumbers", W_skip, 0},
    {"listname", W_skip, 0},
    {"filetbl", W_skip, 0},
    {"private", W_skip, 0},
    {"f", W_f, 0},
    {"fcharset", W_fcharset, 0},
    {"cpg", W_cpg, 0},
    {"red", W_red, 0},
    {"green", W_green, 0},
    {"blue", W_blue, 0},
    {"plain", W_plain, 0},
    {"fs", W_fs, 0},
    {"b", W_b, 0},
    {"i", W_i, 0},
    {"strike", W_strike, 0},
    {"striked", W_strike, 0},
    {"ul", W_ul, ultSingle},
    {"ulnone", W_ulnone, 0},
    {"ulw", W_ul, ultWord},
    {"uldb", W_ul, ultDouble},
    {"uld", W_ul, ultDotted},
    {"ulwave", W_ul, ultWave},
    {"ulth", W_ul, ultThick},
    {"ulhair", W_ul, ultHair},
    {"uldashdd", W_ul, ultDashDD},
    {"uldashd", W_ul, ultDashD},
    {"uldash", W_ul, ultDash},
    {"ulthd", W_ul, ultThick},
    {"ulthdash", W_ul, ultThick},
    {"ulldash", W_ul, ultDash},
    {"ululdbwave", W_ul, ultWave},
    {"cf", W_cf, 0},
    {"cb", W_cb, 0},
    {"highlight", W_cb, 0},
    {"chcbpat", W_cb, 0},
    {"lang", W_lang, 0},
    {"sub", W_sub, 0},
    {"super", W_super, 0},
    {"nosupersub", W_nosupersub, 0},
    {"up", W_up, 0},
    {"dn", W_dn, 0},
    {"expnd", W_expnd, 0},
    {"expndtw", W_expndtw, 0},
    {"kerning", W_kerning, 0},
    {"caps", W_caps, 0},
    {"scaps", W_scaps, 0},
    {"v", W_v, 0},
    {"outl", W_outl, 0},
    {"shad", W_shad, 0},
    {"embo", W_embo, 0},
    {"impr", W_impr, 0},
    {"protect", W_protect, 0},
    {"animtext", W_animtext, 0},
    {"pard", W_pard, 0},
    {"ql", W_ql, 0},
    {"qr", W_qr, 0},
    {"qc", W_qc, 0},
    {"qj", W_qj, 0},
    {"qd", W_qj, 0},
    {"li", W_li, 0},
    {"lin", W_li, 0},
    {"ri", W_ri, 0},
    {"rin", W_ri, 0},
    {"fi", W_fi, 0},
    {"sb", W_sb, 0},
    {"sa", W_sa, 0},
    {"sl", W_sl, 0},
    {"slmult", W_slmult, 0},
    {"keep", W_keep, 0},
    {"keepn", W_keepn, 0},
    {"pagebb", W_pagebb, 0},
    {"noline", W_noline, 0},
    {"nowidctlpar", W_nowidctlpar, 0},
    {"widctlpar", W_widctlpar, 0},
    {"hyphpar", W_hyphpar, 0},
    {"sbys", W_sbys, 0},
    {"intbl", W_intbl, 0},
    {"tx", W_tx, 0},
    {"tb", W_tb, 0},
    {"tqr", W_tqr, 0},
    {"tqc", W_tqc, 0},
    {"tqdec", W_tqdec, 0},
    {"tldot", W_tldot, tblDotted},
    {"tlmdot", W_tldot, tblDotted},
    {"tlhyph", W_tldot, tblDashed},
    {"tlul", W_tldot, tblUnderlined},
    {"tlth", W_tldot, tblThick},
    {"tleq", W_tldot, tblDouble},
    {"brdrt", W_brdrt, blTop},
    {"brdrb", W_brdrt, blBottom},
    {"brdrl", W_brdrt, blLeft},
    {"brdrr", W_brdrt, blRight},
    {"brdrbtw", W_brdrt, blInside},
    {"box", W_box, 0},
    {"brdrs", W_brdrs, kBorderSingle},
    {"brdrsh", W_brdrs, kBorderSingle},
    {"brdrth", W_brdrs, kBorderThick},
    {"brdrdb", W_brdrs, kBorderDouble},
    {"brdrdash", W_brdrs, kBorderDashed},
    {"brdrdot", W_brdrs, kBorderDashed},
    {"brdrhair", W_brdrs, kBorderSingle},
    {"brdrw", W_brdrw, 0},
    {"brsp", W_brsp, 0},
    {"brdrcf", W_brdrcf, 0},
    {"shading", W_shading, 0},
    {"cfpat", W_cfpat, 0},
    {"cbpat", W_cbpat, 0},
    {"bgdkhoriz", W_bgpattern, shsDarkHorizontal},
    {"bgdkvert", W_bgpattern, shsDarkVertical},
    {"bgdkfdiag", W_bgpattern, shsDarkDownDiagonal},
    {"bgdkbdiag", W_bgpattern, shsDarkUpDiagonal},
    {"bgdkcross", W_bgpattern, shsDarkGrid},
    {"bgdkdcross", W_bgpattern, shsDarkTrellis},
    {"bghoriz", W_bgpattern, shsLightHorizontal},
    {"bgvert", W_bgpattern, shsLightVertical},
    {"bgfdiag", W_bgpattern, shsLightDownDiagonal},
    {"bgbdiag", W_bgpattern, shsLightUpDiagonal},
    {"bgcross", W_bgpattern, shsLightGrid},
    {"bgdcross", W_bgpattern, shsLightTrellis},
    {"ls", W_ls, 0},
    {"ilvl", W_ilvl, 0},
    {"par", W_par, 0},
    {"sect", W_sect, 0},
    {"page", W_page, 0},
    {"line", W_line, 0},
    {"softline", W_line, 0},
    {"tab", W_tab, 0},
    {"emdash", W_emdash, 0},
    {"endash", W_endash, 0},
    {"bullet", W_bullet, 0},
    {"lquote", W_lquote, 0},
    {"rquote", W_rquote, 0},
    {"ldblquote", W_ldblquote, 0},
    {"rdblquote", W_rdblquote, 0},
    {"emspace", W_emspace, 0},
    {"enspace", W_enspace, 0},
    {"qmspace", W_qmspace, 0},
    {"zwj", W_zwj, 0},
    {"zwnj", W_zwnj, 0},
    {"u", W_u, 0},
    {"bin", W_bin, 0},
    {"trowd", W_trowd, 0},
    {"cellx", W_cellx, 0},
    {"trgaph", W_trgaph, 0},
    {"trleft", W_trleft, 0},
    {"clbrdrt", W_clbrdr, 0},
    {"clbrdrb", W_clbrdr, 0},
    {"clbrdrl", W_clbrdr, 0},
    {"clbrdrr", W_clbrdr, 0},
    {"trbrdrt", W_clbrdr, 0},
    {"trbrdrb", W_clbrdr, 0},
    {"trbrdrl", W_clbrdr, 0},
    {"trbrdrr", W_clbrdr, 0},
    {"trbrdrh", W_clbrdr, 0},
    {"trbrdrv", W_clbrdr, 0},
    {"cell", W_cell, 0},
    {"row", W_row, 0},
    {"nestcell", W_nestcell, 0},
    {"nestrow", W_nestrow, 0},
    {"nesttableprops", W_nesttableprops, 0},
    {"nonesttables", W_skip, kRegeneratedGroup},
    {"itap", W_itap, 0},
    {"pngblip", W_pngblip, 0},
    {"jpegblip", W_jpegblip, 0},
    {"emfblip", W_emfblip, 0},
    {"wmetafile", W_wmetafile, 0},
    {"dibitmap", W_dibitmap, 0},
    {"wbitmap", W_wbitmap, 0},
    {"macpict", W_otherblip, 0},
    {"pmmetafile", W_otherblip, 0},
    {"picw", W_picw, 0},
    {"pich", W_pich, 0},
    {"picwgoal", W_picwgoal, 0},
    {"pichgoal", W_pichgoal, 0},
    {"picscalex", W_picscalex, 0},
    {"picscaley", W_picscaley, 0},
    {"wbmbitspixel", W_wbmbitspixel, 0},
    {"wbmwidthbytes", W_wbmwidthbytes, 0},
    {"pnlvlblt", W_pnlvlblt, 0},
    {"pnlvlbody", W_pnlvlbody, 0},
    {"pnlvlcont", W_pnlvlcont, 0},
    {"pnlvl", W_pnlvl, 0},
    {"pndec", W_pndec, 0},
    {"pnucltr", W_pnucltr, 0},
    {"pnlcltr", W_pnlcltr, 0},
    {"pnucrm", W_pnucrm, 0},
    {"pnlcrm", W_pnlcrm, 0},
    {"pnstart", W_pnstart, 0},
    {"pnindent", W_pnindent, 0},
    {"list", W_list, 0},
    {"listid", W_listid, 0},
    {"listlevel", W_listlevel, 0},
    {"levelnfc", W_levelnfc, 0},
    {"levelnfcn", W_levelnfc, 0},
    {"levelstartat", W_levelstartat, 0},
    {"listoverride", W_listoverride, 0},
};

} // namespace

namespace {

// Words are looked up by a hash of their letters in a table of slots four
// times the words, made once: a word read costs one comparison of its
// letters, where a search of the sorted words took eight or nine.
constexpr std::size_t kWordSlots = 1024;
// At a limit of 256 words, at least three quarters of the slots stay empty. That keeps runs of
// occupied slots short and guarantees the empty slot that ends both the filling loop and the
// search for an unknown word. Past the limit, raise kWordSlots to the next power of two, because
// the slot numbers are cut with a mask and not with a remainder.
static_assert(std::size(kWords) * 4 <= kWordSlots);

// Gives the slot where the search for a name starts, from 0 to 1023. Filling the table and looking
// a word up must both start here, or a stored word would not be found. Different names may share a
// slot; findWord sorts that out by comparing letters.
std::size_t wordHash(std::string_view name) {
    // The starting value and the multiplier below are those of the 32-bit FNV-1a hash. An empty
    // name keeps this value and still gets a valid slot.
    std::uint32_t h = 2166136261u;
    // The cast keeps bytes from 0x80 up from being sign-extended where char is signed, so a name
    // hashes alike on every platform. The product wraps modulo 2^32, which is well defined for an
    // unsigned type.
    for (const char c : name)
        h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    // The shift binds tighter than the exclusive or, so the upper bits are folded into the lower
    // ones before the mask drops all but ten. For example, h = 0x18000 has ten zero low bits, but
    // h >> 15 is 3, so the slot is 3 and not 0.
    return (h ^ h >> 15) & (kWordSlots - 1);
}

} // namespace

// Expects the name without its backslash and parameter, in the exact case of the table: "par" is
// found, "PAR" is not. The entry belongs to the static word list, so the pointer stays valid and
// the caller must not free it. The slots are filled on the first call, which C++ makes safe for
// several threads at once, and are only read afterwards.
const WordEntry* findWord(QByteArrayView name) {
    // A slot holds the index of its word plus one; 0: empty.
    static const auto wordSlots = [] {
        // The braces zero every slot; without them the loop below would read indeterminate values
        // as occupied slots.
        std::array<std::uint16_t, kWordSlots> table{};
        for (std::size_t i = 0; i < std::size(kWords); ++i) {
            std::size_t at = wordHash(kWords[i].name);
            // Linear probing: a word whose slot is taken moves to the next free one, going from
            // 1023 back to 0. Of two entries with the same name, the earlier in kWords would be
            // met first and the later never returned.
            while (table[at] != 0)
                at = (at + 1) & (kWordSlots - 1);
            // The word at index 0 is stored as 1, which keeps it apart from an empty slot. The
            // largest value is 256, so the narrowing cast loses nothing.
            table[at] = static_cast<std::uint16_t>(i + 1);
        }
        return table;
    }();
    // A view of the caller's bytes, with no copy and no need for a terminating zero; it is used
    // only during this call.
    const std::string_view key(name.data(), static_cast<std::size_t>(name.size()));
    // Follows the same path as the filling loop. The first empty slot proves the word absent,
    // since it would have been put there; this holds because no entry is ever removed.
    for (std::size_t at = wordHash(key); wordSlots[at] != 0; at = (at + 1) & (kWordSlots - 1)) {
        const WordEntry& entry = kWords[wordSlots[at] - 1];
        // An occupied slot may hold another word that collided or was pushed along, so only the
        // full name decides. Length counts too: "ul" does not match "ulw".
        if (entry.name == key)
            return &entry;
    }
    return nullptr;
}

// The span covers the static list itself, so it stays valid. Aliases are entries of their own:
// "strike" and "striked" both appear with W_strike, so an id is not a unique key.
std::span<const WordEntry> knownWords() {
    return kWords;
}

// Rounds a width up to the nearest style of its kind, and takes the widest style beyond the last
// limit. The writer calls this to check whether a stored width still gives the paragraph's style,
// so changing a limit also changes which widths are written back.
Richeditqorv::TBorderStyle borderStyle(int kind, int width) {
    switch (kind) {
    case kBorderDouble:
        return width <= 15   ? Richeditqorv::bs15Dbl
               : width <= 30 ? Richeditqorv::bs30Dbl
                             : Richeditqorv::bs45Dbl;
    // There is a single dashed style, so the width plays no part and any stored width passes the
    // writer's check.
    case kBorderDashed:
        return Richeditqorv::bs15GrayDashed;
    // Takes kBorderSingle, kBorderThick and any unlisted kind. The writer has no thick kind and
    // checks such a border as single; sharing this branch makes both give the same style for the
    // same width.
    default:
        // Zero and negative widths also end here, so a border with no width given gets the
        // thinnest style. The limits are inclusive because the writer falls back on widths such as
        // 15, 30 and 45: with a plain "less than", 15 would come back as bs30.
        if (width <= 15)
            return Richeditqorv::bs15;
        if (width <= 30)
            return Richeditqorv::bs30;
        if (width <= 45)
            return Richeditqorv::bs45;
        if (width <= 60)
            return Richeditqorv::bs60;
        if (width <= 90)
            return Richeditqorv::bs90;
        // Everything over 90 ends here, so 91, 120 and the maximum of 255 look the same.
        return Richeditqorv::bs120;
    }
}

} // namespace rtf::detail
