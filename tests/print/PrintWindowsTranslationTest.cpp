/*
 * Builds the print preview twice, once before an English language file is loaded and once after,
 * and compares its title and button texts; the page setup dialog is then checked in English too.
 * Windows are compared straight after construction, so the language has to be loaded before a
 * window is built.
 */
#include "core/Tlanguage.h"
#include "print/MarginsDialog.h"
#include "print/Tformpreview.h"

#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

TEST(PrintWindowsTranslation, ThePreviewAndThePageSetUpSpeakTheShippedLanguage) {
    {
        TFormPreview polish(nullptr, 1, 1);
        EXPECT_EQ(polish.windowTitle(), "Podgląd wydruku");
        EXPECT_EQ(polish.ToolButtonZoomIn->text(), "Powię&ksz");
    }
    // A failed load shows up in the comparisons below, because the texts would not be the English
    // ones.
    L->LoadFromFile(QStringLiteral(ZQD_BUILT_DATA "/English/zqd640.lng"));
    TFormPreview preview(nullptr, 1, 1);
    EXPECT_EQ(preview.windowTitle(), "Print preview");
    EXPECT_EQ(preview.ToolButtonExit->text(), "&Back");
    EXPECT_EQ(preview.ToolButtonFirst->text(), "&First");
    EXPECT_EQ(preview.ToolButtonPrevious->text(), "P&revious");
    EXPECT_EQ(preview.ToolButtonNext->text(), "&Next");
    EXPECT_EQ(preview.ToolButtonLast->text(), "&Last");
    EXPECT_EQ(preview.ToolButtonZoomIn->text(), "Zoom &in");
    EXPECT_EQ(preview.ToolButtonZoomOut->text(), "&Zoom out");
    EXPECT_EQ(preview.ToolButtonPrintPage->text(), "&Print");

    MarginsDialog margins(nullptr,
                          MarginsDialog::Values{false, {}, {2500, 2500, 2500, 2500}, 21000, 29700});
    EXPECT_EQ(margins.windowTitle(), "Page setup");
    EXPECT_EQ(margins.findChild<QGroupBox*>("GroupBoxMarginesy")->title(), "Margins");
    EXPECT_EQ(margins.findChild<QLabel*>("LabelLeft")->text(), "Left:");
    EXPECT_EQ(margins.findChild<QPushButton*>("ButtonAnuluj")->text(), "&Cancel");
    // The loaded language outlives this test's windows, so it is dropped here before another test
    // in the same process builds its own.
    L->Unload();
}
