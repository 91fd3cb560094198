#pragma once

#include "print/richtext/RichTextFormat.h"

#include <QByteArrayView>

#include <span>
#include <string_view>

namespace rtf::detail {

// The control words the reader acts on. Every other word is ignored, and
// makes its group ignored when it follows \*.
enum Word {
    // Document.
    W_rtf,
    W_ansi,
    W_mac,
    W_pc,
    W_pca,
    W_ansicpg,
    W_deff,
    W_deflang,
    W_uc,
    // Destinations.
    W_fonttbl,
    W_ffamily, // \fnil, \froman… by value
    W_fprq,
    W_fname, // \*\fname and \falt
    W_colortbl,
    W_pict,
    W_object,
    W_objclass,
    W_objdata,
    W_result,
    W_field,
    W_fldinst,
    W_fldrslt,
    W_pn,
    W_pntxtb,
    W_pntxta,
    W_listtable,
    W_listoverridetable,
    W_shppict,
    W_skip,
    // Font and colour tables.
    W_f,
    W_fcharset,
    W_cpg,
    W_red,
    W_green,
    W_blue,
    // Characters.
    W_plain,
    W_fs,
    W_b,
    W_i,
    W_strike,
    W_ul,
    W_ulnone,
    W_ulw,
    W_uldb,
    W_uld,
    W_ulwave,
    W_ulth,
    W_ulhair,
    W_uldashdd,
    W_uldashd,
    W_uldash,
    W_cf,
    W_cb,
    W_lang,
    W_sub,
    W_super,
    W_nosupersub,
    W_up,
    W_dn,
    W_expnd,
    W_expndtw,
    W_kerning,
    W_caps,
    W_scaps,
    W_v,
    W_outl,
    W_shad,
    W_embo,
    W_impr,
    W_protect,
    W_animtext,
    // Paragraphs.
    W_pard,
    W_ql,
    W_qr,
    W_qc,
    W_qj,
    W_li,
    W_ri,
    W_fi,
    W_sb,
    W_sa,
    W_sl,
    W_slmult,
    W_keep,
    W_keepn,
    W_pagebb,
    W_noline,
    W_nowidctlpar,
    W_widctlpar,
    W_hyphpar,
    W_sbys,
    W_intbl,
    W_tx,
    W_tb,
    W_tqr,
    W_tqc,
    W_tqdec,
    W_tldot,
    W_tlhyph,
    W_tlul,
    W_tlth,
    W_tleq,
    W_brdrt,
    W_brdrb,
    W_brdrl,
    W_brdrr,
    W_box,
    W_brdrbtw,
    W_brdrs,
    W_brdrth,
    W_brdrdb,
    W_brdrdash,
    W_brdrw,
    W_brsp,
    W_brdrcf,
    W_shading,
    W_cfpat,
    W_cbpat,
    W_bgpattern,
    W_ls,
    W_ilvl,
    // Special characters and breaks.
    W_par,
    W_sect,
    W_page,
    W_line,
    W_tab,
    W_emdash,
    W_endash,
    W_bullet,
    W_lquote,
    W_rquote,
    W_ldblquote,
    W_rdblquote,
    W_emspace,
    W_enspace,
    W_qmspace,
    W_zwj,
    W_zwnj,
    W_u,
    W_bin,
    // Tables.
    W_trowd,
    W_cellx,
    W_trgaph,
    W_trleft,
    W_clbrdr,
    W_cell,
    W_row,
    W_nestcell,
    W_nestrow,
    W_nesttableprops,
    W_itap,
    // Pictures.
    W_pngblip,
    W_jpegblip,
    W_emfblip,
    W_wmetafile,
    W_dibitmap,
    W_wbitmap,
    W_otherblip,
    W_picw,
    W_pich,
    W_picwgoal,
    W_pichgoal,
    W_picscalex,
    W_picscaley,
    W_wbmbitspixel,
    W_wbmwidthbytes,
    // Numbering and lists.
    W_pnlvlblt,
    W_pnlvlbody,
    W_pnlvlcont,
    W_pnlvl,
    W_pndec,
    W_pnucltr,
    W_pnlcltr,
    W_pnucrm,
    W_pnlcrm,
    W_pnstart,
    W_pnindent,
    W_list,
    W_listid,
    W_listlevel,
    W_levelnfc,
    W_levelstartat,
    W_listoverride,
};

// The values of W_skip: a group kept as it came, a group the writer makes
// anew (a list's marker text), a picture's copy for older readers.
constexpr int kKeptGroup = 0;
constexpr int kRegeneratedGroup = 1;
constexpr int kPictureCopyGroup = 2;

// The kinds of a paragraph border's line: the values of W_brdrs.
enum BorderKind { kBorderSingle = 1, kBorderDouble, kBorderDashed, kBorderThick };
constexpr int kMaxBorderWidth = 255; // twips

// The style a border of a kind and width (twips) is shown in. The writer
// writes a width only where it gives the style back.
Richeditqorv::TBorderStyle borderStyle(int kind, int width);

struct WordEntry {
    std::string_view name;
    Word id;
    int value; // a second meaning some words share an id by
};

// The entry of a control word; null for a word the reader does not know.
const WordEntry* findWord(QByteArrayView name);
// Every word the reader knows, in no particular order.
std::span<const WordEntry> knownWords();

} // namespace rtf::detail
