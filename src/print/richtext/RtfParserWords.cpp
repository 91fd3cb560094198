// What each control word does to the reader's state.
#include "print/richtext/RtfParser.h"
#include "print/richtext/RtfWords.h"

#include <algorithm>

namespace rtf::detail {

namespace {

// Limits a measure that may be negative, such as an indent, a cell edge or a line spacing, to
// kMaxTwips on either side of zero. Measures that make no sense below zero are clamped from 0
// where they are read instead.
int clampTwips(int value) {
    return std::clamp(value, -richtext::kMaxTwips, richtext::kMaxTwips);
}

// Past this many fields a \field word adds no entry to m_fields, so damaged input cannot grow the
// list without end.
constexpr int kMaxFields = 100000;
constexpr int kMaxCells = 63;

} // namespace

// Tries a word in three stages, each returning before the next: as a character, as a word of the
// group's destination, then as a word of running text. The same id can therefore mean different
// things: W_f starts a new font inside the font table but picks the font of the text elsewhere.
void Parser::Words(int id, int value, bool hasParameter, int parameter) {
    Group& g = Top();

    // Characters, wherever text is read.
    if (g.dest != Dest::Picture && g.dest != Dest::ColorTable) {
        // Stays 0 for a word that stands for no character; such a word goes on to the destinations
        // below.
        char16_t c = 0;
        switch (id) {
        case W_u:
            if (hasParameter && parameter >= -32768 && parameter <= 65535) {
                Character(
                    QChar(static_cast<char16_t>(parameter < 0 ? parameter + 65536 : parameter)));
                m_skip = g.uc;
            }
            return;
        case W_tab:
            c = u'\t';
            break;
        case W_emdash:
            c = 0x2014;
            break;
        case W_endash:
            c = 0x2013;
            break;
        case W_bullet:
            c = 0x2022;
            break;
        case W_lquote:
            c = 0x2018;
            break;
        case W_rquote:
            c = 0x2019;
            break;
        case W_ldblquote:
            c = 0x201C;
            break;
        case W_rdblquote:
            c = 0x201D;
            break;
        case W_emspace:
            c = 0x2003;
            break;
        case W_enspace:
            c = 0x2002;
            break;
        case W_qmspace:
            c = 0x2005;
            break;
        case W_zwj:
            c = 0x200D;
            break;
        case W_zwnj:
            c = 0x200C;
            break;
        case W_uc:
            // Without a number the count is 1, the same as a new group's default. It is held in
            // the group, so it ends with the group that set it.
            g.uc = hasParameter ? std::clamp(parameter, 0, 16) : 1;
            return;
        default:
            break;
        }
        if (c != 0) {
            Character(QChar(c));
            return;
        }
    }

    // The destinations that return here shield the document's formats: no word in a font table, a
    // picture or a list table reaches CharacterWord or ParagraphWord.
    switch (g.dest) {
    case Dest::FontTable:
        if (id == W_f) {
            // A font's number starts the next font: a font before it that
            // ended with no name is dropped, and what was said of it is not
            // said of the next one.
            if (!m_fontName.trimmed().isEmpty())
                CommitFont();
            else
                ForgetFont();
            // Changed last: until here m_fontNumber is still the number of the font that has just
            // ended.
            m_fontNumber = parameter;
        } else if (id == W_fcharset) {
            m_fontCharSet = parameter;
        } else if (id == W_cpg) {
            m_fontCodePage = parameter;
        } else if (id == W_ffamily) {
            m_fontFamily = value;
        } else if (id == W_fprq) {
            m_fontPitch = std::clamp(parameter, 0, 2);
        } else if (id == W_fname) {
            SetDestination(Dest::FontAlternative);
        } else if (id == W_skip) {
            SetDestination(Dest::Skip);
        }
        return;
    case Dest::FontAlternative:
        if (id == W_skip)
            SetDestination(Dest::Skip);
        return;
    case Dest::ColorTable:
        if (id == W_red)
            m_red = parameter;
        else if (id == W_green)
            m_green = parameter;
        else if (id == W_blue)
            m_blue = parameter;
        return;
    case Dest::Picture: {
        // A picture group without an entry in m_pictures has nowhere to put its sizes and kind, so
        // its words are ignored.
        if (g.picture < 0)
            return;
        richpictures::PictureData& pic = m_pictures[static_cast<std::size_t>(g.picture)].data;
        // Sizes and scales share one limit: a negative number becomes 0 and a huge one 1000000,
        // which bounds what is later calculated from them.
        const int v = std::clamp(parameter, 0, 1000000);
        switch (id) {
        case W_pngblip:
            pic.blip = richpictures::Blip::Png;
            break;
        case W_jpegblip:
            pic.blip = richpictures::Blip::Jpeg;
            break;
        case W_emfblip:
            pic.blip = richpictures::Blip::EnhancedMetafile;
            break;
        case W_wmetafile:
            pic.blip = richpictures::Blip::WindowsMetafile;
            break;
        case W_dibitmap:
            pic.blip = richpictures::Blip::Dib;
            break;
        case W_wbitmap:
            pic.blip = richpictures::Blip::DeviceBitmap;
            break;
        case W_otherblip:
            pic.blip = richpictures::Blip::Other;
            break;
        case W_picw:
            pic.picw = v;
            break;
        case W_pich:
            pic.pich = v;
            break;
        case W_picwgoal:
            pic.goalw = v;
            break;
        case W_pichgoal:
            pic.goalh = v;
            break;
        case W_picscalex:
            pic.scalex = v;
            break;
        case W_picscaley:
            pic.scaley = v;
            break;
        case W_wbmbitspixel:
            pic.bitsPerPixel = v;
            break;
        case W_wbmwidthbytes:
            pic.widthBytes = v;
            break;
        case W_skip:
            SetDestination(Dest::Skip);
            break;
        default:
            break;
        }
        return;
    }
    // The two text groups inside \pn come here as well, so that their words are taken as numbering
    // and not as formats of the text.
    case Dest::Numbering:
    case Dest::NumberingBefore:
    case Dest::NumberingAfter:
        NumberingWord(id, parameter);
        return;
    case Dest::ListTable:
    case Dest::ListOverrideTable:
        ListWord(id, parameter);
        return;
    case Dest::Object:
        if (id == W_objclass)
            SetDestination(Dest::ObjectClass);
        else if (id == W_objdata || id == W_skip)
            SetDestination(Dest::Skip);
        else if (id == W_result) {
            SetDestination(Dest::ObjectResult);
            // The destination alone would not be enough later: \pn and the list table words ask
            // this flag to learn that they are inside a result that goes back with its object.
            g.inResult = true;
        }
        return;
    case Dest::FieldInstruction:
    case Dest::ObjectClass:
        // An object's data in its class name is no part of the name, as
        // binary data is not.
        if (id == W_skip || id == W_objdata)
            SetDestination(Dest::Skip);
        return;
    default:
        break;
    }

    // Body text, an object's result, a shape's picture.
    const bool body = g.dest == Dest::Body && !g.inResult;
    // Where body is false, in an object's result or a shape's picture, format words still change
    // the group's own states, but words that end paragraphs, cells or rows or define a row leave
    // the document's structure alone.
    switch (id) {
    // The document's code page is named in its header: one named after the
    // font table or the text had begun would read the same bytes two ways.
    case W_ansicpg:
        // A zero or negative number names no code page and leaves the one already set.
        if (parameter > 0 && CodePageOpen())
            m_ansiCodePage = parameter;
        break;
    case W_mac:
        if (CodePageOpen())
            m_ansiCodePage = 10000;
        break;
    case W_pc:
        if (CodePageOpen())
            m_ansiCodePage = 437;
        break;
    case W_pca:
        if (CodePageOpen())
            m_ansiCodePage = 850;
        break;
    // The default font is named in the header too: one named in an object
    // or a picture, or after the text has begun, would change the font of
    // text read before it, and the text would be written in another font.
    case W_deff:
        if (HeaderWordOpen())
            m_defaultFont = parameter;
        break;
    case W_deflang:
        // Remembered for \plain, which returns to it. The current group takes it at once only if
        // no language has been named there: with language 0, \deflang1033 makes it 1033, while an
        // earlier \lang stays.
        m_defaultLanguage = std::clamp(parameter, 0, 65535);
        if (g.chr.language == 0)
            g.chr.language = m_defaultLanguage;
        break;
    case W_fonttbl:
        // A report has one table of fonts and one of colours; what the text
        // says of its fonts is what the first said (another one is damage).
        if (m_fontTableRead) {
            KeepGroup(kKeptGroup);
            SetDestination(Dest::Skip);
            break;
        }
        m_fontTableRead = true;
        if (body && StartsGroup(g))
            g.role = W_fonttbl;
        SetDestination(Dest::FontTable);
        break;
    case W_colortbl:
        if (m_hasColors) {
            KeepGroup(kKeptGroup);
            SetDestination(Dest::Skip);
            break;
        }
        // Set at the word and not at the first colour, so that even an empty table counts as the
        // report's one table.
        m_hasColors = true;
        SetDestination(Dest::ColorTable);
        break;
    case W_skip:
    case W_objdata:
        // For W_skip the value tells how the group is kept. A kRegeneratedGroup is skipped without
        // being kept; an object's data met outside its object is kept like any other group.
        if (id != W_skip || value != kRegeneratedGroup)
            KeepGroup(id == W_skip ? value : kKeptGroup);
        SetDestination(Dest::Skip);
        break;
    case W_pict:
        StartPicture();
        break;
    case W_object:
        StartObject();
        break;
    case W_field:
        if (static_cast<int>(m_fields.size()) < kMaxFields) {
            m_fields.emplace_back();
            // The field is known by its index in m_fields from here on: \fldrslt copies it into
            // the character state, which ties the result's text to the field.
            g.field = static_cast<int>(m_fields.size()) - 1;
        }
        break;
    // A character state that already carries this field's index means the result is being read.
    // For field 3, text with chr.field -1 may still give the instruction, text with 3 may not; a
    // field 4 nested in that result has 4 against 3 and gets its own instruction.
    case W_fldinst:
        // Only the field's own group holds its instruction: one said in its
        // result (in a shape's picture there, say, which goes back as it
        // came) would be the instruction again after a save, twice over.
        SetDestination(g.field >= 0 && g.chr.field != g.field ? Dest::FieldInstruction
                                                              : Dest::Skip);
        break;
    case W_fldrslt:
        // Outside a field this copies -1, so the text belongs to no field.
        g.chr.field = g.field;
        break;
    case W_pn: {
        // The group around it is numbered, unless that is outside a shape's
        // picture or an object, which go back as they came: written after
        // the paragraph's own words, the numbering would number a paragraph
        // those words had not (one that \pard had cleared, say) when read
        // again.
        const int owner = static_cast<int>(m_groups.size()) - 2;
        const auto keptWhole = [](const Group& group) {
            return group.dest == Dest::ShapePicture || group.inResult || group.ownsObject;
        };
        // True only where the border of a kept group lies between this group and its owner. When
        // both are inside the kept part, the numbering may go to the owner, since it stays within
        // what is kept.
        const bool leavesKept =
            keptWhole(g) && (owner < 0 || !keptWhole(m_groups[static_cast<std::size_t>(owner)]));
        SetDestination(Dest::Numbering);
        // With -1 the words are still consumed as numbering, but NumberingWord applies none of
        // them to a paragraph.
        g.numberingOwner = leavesKept ? -1 : owner;
        break;
    }
    // The writer writes the report's list tables as they came, none of its
    // own: lists of a table that is not kept would be gone after a save, and
    // are not read. One in an object's result goes back with the object.
    case W_listtable:
    case W_listoverridetable:
        KeepGroup(kKeptGroup, true);
        // Tested after KeepGroup, because g.keep tells whether the group really is being kept.
        if (g.keep || g.inResult)
            SetDestination(id == W_listtable ? Dest::ListTable : Dest::ListOverrideTable);
        else
            SetDestination(Dest::Skip);
        break;
    case W_shppict:
        // The index the next picture will get: with two pictures read so far it is 2, so pictures
        // from 2 on are those that came with this group.
        if (body && StartsGroup(g) && m_overflow == 0)
            g.shapePicture = static_cast<int>(m_pictures.size());
        SetDestination(Dest::ShapePicture);
        break;
    case W_f:
        // The number is not looked up here; only the number goes into the state, and formats are
        // made from the states after reading.
        g.chr.font = parameter;
        break;
    case W_par:
    case W_sect:
        if (body)
            EndParagraph();
        break;
    case W_nestrow:
        if (body) {
            // A row ends at the paragraph's own depth, but at 2 or deeper for a nested row: depth
            // 3 ends a row of the third table, and depth 1 in a \nesttableprops group counts as 2.
            // With neither sign of a nested table the word just ends a paragraph.
            const int depth = TableDepth(g.para);
            if (g.nestedRow || depth >= 2)
                EndRow(std::max(2, depth));
            else
                EndParagraph();
        }
        break;
    case W_nesttableprops:
        g.nestedRow = true;
        break;
    case W_page:
        if (body) {
            // Text before the break is closed as a paragraph first, since the break belongs to the
            // paragraph that follows. With no text pending no empty paragraph is made, so two
            // \page words in a row give one break.
            if (!m_para.runs.empty())
                EndParagraph();
            m_para.pageBreak = true;
        }
        break;
    case W_line:
        // A line separator inside the paragraph: the line breaks, but the paragraph and its format
        // go on.
        Character(QChar(0x2028));
        break;
    case W_nestcell:
        // Outside a nested table there is no cell to end, and a tab keeps the texts of
        // neighbouring cells apart.
        if (TableDepth(g.para) >= 2) {
            if (body)
                EndCell(TableDepth(g.para));
        } else {
            Characters(QStringLiteral("\t"));
        }
        break;
    case W_cell:
        // Ends a cell of the outermost table whatever depth the paragraph names; deeper cells end
        // with \nestcell.
        if (body)
            EndCell(1);
        break;
    case W_row:
        if (body)
            EndRow(1);
        break;
    // A row is defined in the text: words of a table in a shape's picture
    // or an object's result are no part of it. Those groups are kept whole
    // and written back as they came, and their words would define the row a
    // second time when read again.
    case W_trowd:
        if (body) {
            // Begins from defaults, because \cellx appends: without this the edges of the previous
            // row at this depth would stay in front of the new ones.
            RowDefinitionHere() = RowDefinition();
            m_cellBorder = false;
        }
        break;
    case W_cellx:
        if (body) {
            RowDefinition& d = RowDefinitionHere();
            // Edges beyond kMaxCells are dropped and the row keeps its first ones.
            if (d.edges.size() < kMaxCells)
                d.edges.append(clampTwips(parameter));
            // The cell's description ends with its edge, so \brdr words after it are about a
            // paragraph again.
            m_cellBorder = false;
        }
        break;
    case W_trgaph:
        if (body)
            RowDefinitionHere().gap = std::clamp(parameter, 0, 1440);
        break;
    case W_trleft:
        if (body)
            RowDefinitionHere().left = clampTwips(parameter);
        break;
    case W_clbrdr:
        if (body) {
            // Until \cellx, \trowd, \pard or a paragraph border word clears the flag, border
            // style, width, space and colour are taken as the cell's and ignored for the
            // paragraph. Of the cell's borders only their presence is recorded, once for the whole
            // row.
            m_cellBorder = true;
            RowDefinitionHere().borders = true;
        }
        break;
    default:
        // Both are called without a test: no id is handled by both, so their order does not
        // matter, and a word unknown to either changes nothing.
        CharacterWord(id, value, hasParameter, parameter);
        ParagraphWord(id, value, hasParameter, parameter);
        break;
    }
}

// Changes only the innermost group's character state. Text already added keeps the state it was
// added with, and closing the group brings back the outer group's state.
void Parser::CharacterWord(int id, int value, bool hasParameter, int parameter) {
    CharState& c = Top().chr;
    // A switch word is on without a number: \b and \b1 give 1, \b0 gives 0.
    const int on = !hasParameter || parameter != 0 ? 1 : 0;
    switch (id) {
    case W_plain: {
        // The field is saved across the reset because it says where the text belongs, not how it
        // looks: a \plain inside a result would otherwise cut the rest of the result off its
        // field.
        const int field = c.field;
        c = CharState();
        c.field = field;
        c.language = m_defaultLanguage;
        break;
    }
    case W_fs:
        // Sizes are in half points, hence twice the largest point size as the limit. \fs with no
        // number, zero or less goes back to 24, that is 12 points, while \fs1 is raised to 2.
        if (hasParameter && parameter > 0)
            c.halfPoints = std::clamp(parameter, 2, 2 * static_cast<int>(richtext::kMaxPointSize));
        else
            c.halfPoints = 24;
        break;
    case W_b:
        c.bold = on;
        break;
    case W_i:
        c.italic = on;
        break;
    case W_strike:
        c.strike = on;
        break;
    case W_ul:
        // Several underline words share this id and value tells which kind is meant; a parameter
        // of 0 turns off whichever kind was on.
        c.underline = on ? value : ultNone;
        break;
    case W_ulnone:
        c.underline = ultNone;
        break;
    case W_cf:
        // A negative index becomes 0, the automatic colour. The index is not checked against the
        // table here.
        c.foreground = std::max(parameter, 0);
        break;
    case W_cb:
        c.background = std::max(parameter, 0);
        break;
    case W_lang:
        c.language = std::clamp(parameter, 0, 65535);
        break;
    case W_sub:
        // Subscript and superscript share one field, so the later word wins and \sub0 ends a
        // superscript too.
        c.vertical = on ? ikSubscript : ikNone;
        break;
    case W_super:
        c.vertical = on ? ikSuperscript : ikNone;
        break;
    case W_nosupersub:
        c.vertical = ikNone;
        break;
    case W_up:
        c.offset = std::clamp(hasParameter ? parameter : 6, 0, 3276);
        break;
    case W_dn:
        c.offset = -std::clamp(hasParameter ? parameter : 6, 0, 3276);
        break;
    case W_expnd:
        c.expand = clampTwips(parameter / 4 * 5 + parameter % 4 * 5 / 4);
        break;
    case W_expndtw:
        c.expand = clampTwips(parameter);
        break;
    case W_kerning:
        c.kerning = std::clamp(parameter, 0, 3276);
        break;
    case W_caps:
        c.allCaps = on;
        break;
    case W_scaps:
        c.smallCaps = on;
        break;
    case W_v:
        c.hidden = on;
        break;
    case W_outl:
        c.outline = on;
        break;
    case W_shad:
        c.shadow = on;
        break;
    case W_embo:
        c.emboss = on;
        break;
    case W_impr:
        c.imprint = on;
        break;
    case W_protect:
        c.protect = on;
        break;
    case W_animtext:
        c.animation = std::clamp(parameter, 0, static_cast<int>(aniShimmer));
        break;
    default:
        break;
    }
}

// Changes the innermost group's paragraph state, with no regard to body: in a kept group the
// change ends with that group.
void Parser::ParagraphWord(int id, int value, bool hasParameter, int parameter) {
    ParaState& p = Top().para;
    const int on = !hasParameter || parameter != 0 ? 1 : 0;
    switch (id) {
    case W_pard:
        // Clears table membership, tabs, borders and numbering along with the indents, so a
        // paragraph in a table must say \intbl again after \pard. Character formats are left
        // alone.
        p = ParaState();
        m_cellBorder = false;
        break;
    case W_ql:
        p.alignment = taLeft;
        break;
    case W_qr:
        p.alignment = taRight;
        break;
    case W_qc:
        p.alignment = taCenter;
        break;
    case W_qj:
        p.alignment = taJustify;
        break;
    case W_li:
        p.li = clampTwips(parameter);
        break;
    case W_ri:
        p.ri = clampTwips(parameter);
        break;
    case W_fi:
        p.fi = clampTwips(parameter);
        break;
    case W_sb:
        // Space before and after cannot be negative, unlike the indents above, where a negative
        // \fi makes a hanging first line.
        p.sb = std::clamp(parameter, 0, richtext::kMaxTwips);
        break;
    case W_sa:
        p.sa = std::clamp(parameter, 0, richtext::kMaxTwips);
        break;
    case W_sl:
        // The sign is kept because it carries meaning in RTF: a negative spacing is an exact line
        // height, a positive one a minimum.
        p.sl = clampTwips(parameter);
        break;
    case W_slmult:
        p.slmult = on;
        break;
    case W_keep:
        p.keep = on;
        break;
    case W_keepn:
        p.keepNext = on;
        break;
    case W_pagebb:
        p.pageBreakBefore = on;
        break;
    case W_noline:
        p.noLineNumber = on;
        break;
    case W_nowidctlpar:
        p.noWidowControl = 1;
        break;
    case W_widctlpar:
        p.noWidowControl = 0;
        break;
    case W_hyphpar:
        // The field holds the opposite of the word, so that its default of 0 means hyphenation is
        // allowed: \hyphpar0 stores 1.
        p.noHyphen = on ? 0 : 1;
        break;
    case W_sbys:
        p.sideBySide = on;
        break;
    case W_intbl:
        p.inTable = on;
        break;
    case W_itap:
        // The upper limit also keeps the depth a valid index into m_rowDefinitions, which has
        // kMaxTableDepth + 1 entries. An explicit 0 is not the same as the default -1, which
        // leaves the depth to \intbl.
        p.itap = std::clamp(parameter, 0, kMaxTableDepth);
        break;
    case W_tx:
    case W_tb:
        if (p.tabCount < richtext::kMaxTabs) {
            richtext::TabStop tab;
            tab.position = std::clamp(parameter, 0, richtext::kMaxTwips);
            tab.alignment = id == W_tb ? tbaWordBar : static_cast<TTabAlignment>(p.tabAlignment);
            tab.leader = static_cast<TTabLeader>(p.tabLeader);
            // Packed into one int, which keeps ParaState a plain structure of ints that can be
            // copied and compared as bytes.
            p.tabs[p.tabCount++] = richtext::packTab(tab);
        }
        // Alignment and leader are said before the stop they describe and hold for that stop
        // alone: in \tqr\tx1440\tx2880 the first stop is right aligned and the second left. They
        // are reset even when the list of stops is full.
        p.tabAlignment = tbaLeft;
        p.tabLeader = tblNone;
        break;
    case W_tqr:
        p.tabAlignment = tbaRight;
        break;
    case W_tqc:
        p.tabAlignment = tbaCenter;
        break;
    case W_tqdec:
        p.tabAlignment = tbaDecimal;
        break;
    case W_tldot:
        p.tabLeader = value;
        break;
    case W_brdrt:
        m_cellBorder = false;
        // One bit for each side, added to those already named, so \brdrt and \brdrb together give
        // both. The flag above is cleared first so that the style and width that follow go to the
        // paragraph.
        p.borderLocations |= 1 << value;
        break;
    case W_box:
        m_cellBorder = false;
        p.borderLocations |= 1 << blLeft | 1 << blRight | 1 << blTop | 1 << blBottom;
        break;
    case W_brdrs:
        // A paragraph has one style for all its sides, so the last one named holds for every side.
        if (!m_cellBorder)
            p.borderStyle = value;
        break;
    case W_brdrw:
        if (!m_cellBorder)
            p.borderWidth = std::clamp(parameter, 0, kMaxBorderWidth);
        break;
    case W_brsp:
        if (!m_cellBorder)
            p.borderSpace = std::clamp(parameter, 0, richtext::kMaxTwips);
        break;
    case W_brdrcf:
        if (!m_cellBorder)
            p.borderColor = std::max(parameter, 0);
        break;
    case W_shading:
        // RTF counts shading in hundredths of a percent: 2500 becomes 25, and anything under 100
        // becomes 0.
        p.shadingWeight = std::clamp(parameter / 100, 0, 100);
        break;
    case W_cfpat:
        p.shadingColor = std::max(parameter, 0);
        break;
    case W_cbpat:
        p.shadingBack = std::max(parameter, 0);
        break;
    case W_bgpattern:
        p.shadingStyle = value;
        break;
    case W_ls:
        p.listOverride = std::clamp(parameter, 0, kMaxListOverride);
        break;
    case W_ilvl:
        // Levels count from 0, so the highest is 8 and \ilvl9 is read as 8.
        p.listLevel = std::clamp(parameter, 0, kMaxListLevels - 1);
        break;
    default:
        break;
    }
}

// Reads the words of a \pn group but writes into the paragraph state of the group around it,
// because the \pn group's own state is lost when it closes.
void Parser::NumberingWord(int id, int parameter) {
    Group& g = Top();
    // The text and skip words come before the owner test: even a \pn group with no owner must send
    // their text to its own destination.
    if (id == W_pntxtb) {
        SetDestination(Dest::NumberingBefore);
        return;
    }
    if (id == W_pntxta) {
        SetDestination(Dest::NumberingAfter);
        return;
    }
    if (id == W_skip) {
        SetDestination(Dest::Skip);
        return;
    }
    // The owner has to be an outer group that is still open, so its index must lie below that of
    // the innermost group; -1 means the numbering applies to nothing.
    if (g.numberingOwner < 0 || g.numberingOwner >= static_cast<int>(m_groups.size()) - 1)
        return;
    ParaState& o = m_groups[static_cast<std::size_t>(g.numberingOwner)].para;
    switch (id) {
    case W_pnlvlblt:
        o.numbering = nsBullet;
        break;
    case W_pnlvlbody:
    case W_pnlvl:
        // This word only says that the paragraph is numbered, so a letter or Roman style named
        // before it stays: \pnucrm\pnlvlbody remains upper Roman. A bullet or no numbering becomes
        // plain numbers.
        if (o.numbering == nsNone || o.numbering == nsBullet)
            o.numbering = nsNumber;
        break;
    case W_pnlvlcont:
        o.numbering = nsNone;
        break;
    case W_pndec:
        o.numbering = nsNumber;
        break;
    case W_pnucltr:
        o.numbering = nsUpperCase;
        break;
    case W_pnlcltr:
        o.numbering = nsLowerCase;
        break;
    case W_pnucrm:
        o.numbering = nsUpperRoman;
        break;
    case W_pnlcrm:
        o.numbering = nsLowerRoman;
        break;
    case W_pnstart:
        o.numberingStart = std::clamp(parameter, 0, 65535);
        break;
    case W_pnindent:
        o.numberingTab = std::clamp(parameter, 0, richtext::kMaxTwips);
        break;
    default:
        break;
    }
}

// Serves both list tables. What is read gathers in members of the parser, while g.role marks the
// group as a whole list, level or override, so that its end can be told from that of other groups.
void Parser::ListWord(int id, int parameter) {
    Group& g = Top();
    const bool overrides = g.dest == Dest::ListOverrideTable;
    switch (id) {
    case W_skip:
        SetDestination(Dest::Skip);
        break;
    case W_list:
        if (!overrides) {
            g.role = W_list;
            // Cleared at the start of each list, or the levels of the list before would be counted
            // as this one's.
            m_listId = 0;
            m_listLevels.clear();
        }
        break;
    case W_listid:
        // The same word names two things: in the list table the list's own id, in the override
        // table the list that the override refers to.
        if (overrides)
            m_overrideList = parameter;
        else
            m_listId = parameter;
        break;
    case W_listlevel:
        if (!overrides && static_cast<int>(m_listLevels.size()) < kMaxListLevels) {
            g.role = W_listlevel;
            // Levels are known by their order, the first being level 0. A new one has nfc 0 and
            // start 1, so a level that says nothing of its start counts from 1.
            m_listLevels.emplace_back();
        }
        break;
    case W_levelnfc:
        // The word is for the level begun last; with no level yet there is nothing to describe,
        // and back() on an empty vector would be undefined.
        if (!m_listLevels.empty())
            m_listLevels.back().nfc = parameter;
        break;
    case W_levelstartat:
        if (!m_listLevels.empty())
            m_listLevels.back().start = std::clamp(parameter, 0, 65535);
        break;
    case W_listoverride:
        if (overrides)
            g.role = W_listoverride;
        break;
    case W_ls:
        // The number by which paragraphs name this override in their own \ls; the same word in a
        // plain list table is ignored.
        if (overrides)
            m_overrideNumber = parameter;
        break;
    default:
        break;
    }
}

} // namespace rtf::detail
