/*
 * Collects the size, file name and format of an export, and stores the chosen encoder and its
 * parameters through the caller's pointers. A fixed table ties each list entry to a format code,
 * extension and MIME type. Changing the format rewrites the file name's extension, looks up the
 * encoder and shows the JPEG or TIFF page, or neither. The first show proposes a free numbered
 * name and loads the size members into the boxes. OK fills the parameters and then parses the
 * sizes back.
 */
#include "export/widgets/ExportDialog.h"

#include "export/widgets/JpegOptionsPage.h"
#include "export/widgets/TiffOptionsPage.h"
#include "settings/FolderSettings.h"
#include "support/AppIdentity.h"
#include "support/EncoderLookup.h"
#include "support/PathParts.h"
#include "support/widgets/QvFileBrowseEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

// The number the next proposed name starts from: one past the last export
// of this run that took the proposed number.
int g_nNextExportNumber = 1;

// One row of the format table; pszListText goes through tr when listed.
struct ExportFormatInfo {
    ExportFormat format;
    const char* pszListText;
    const char* pszExtension;
    const char* pszMimeType;
};

// In list order.
constexpr ExportFormatInfo kFormats[] = {
    { ExportFormat::Bmp, "BMP", ".bmp", "image/bmp" },
    { ExportFormat::Gif, "Graphics Interchange Format (GIF)", ".gif", "image/gif" },
    { ExportFormat::Jpeg, "JPEG", ".jpg", "image/jpeg" },
    { ExportFormat::Png, "PNG", ".png", "image/png" },
    { ExportFormat::Tiff, "TIFF", ".tiff", "image/tiff" },
};

// Dereferences its hit without a check; the table has a row for each of the five ExportFormat
// values, so any code read back from the format list finds one.
const ExportFormatInfo& FormatInfo(ExportFormat format)
{
    return *std::find_if(std::begin(kFormats), std::end(kFormats),
                         [format](const ExportFormatInfo& info) { return info.format == format; });
}

// Whether a picture of any format was written under the numbered name.
bool IsExportNameTaken(const QString& strFolder, int nNumber)
{
    // Any of the five extensions blocks the number, so export3.png keeps 3 from being proposed
    // even for a JPEG. The folder text is put straight before the name, as in the proposal.
    return std::any_of(std::begin(kFormats), std::end(kFormats), [&](const ExportFormatInfo& info) {
        return QFileInfo::exists(
            QStringLiteral("%1export%2%3").arg(strFolder).arg(nNumber).arg(QLatin1String(info.pszExtension)));
    });
}

// Spaces around the number are allowed; on failure nValue keeps its old value.
bool ParseUnsigned(const QString& strText, quint32& nValue)
{
    bool bOk = false;
    const uint n = strText.trimmed().toUInt(&bOk);
    if (bOk)
        nValue = n;
    return bOk;
}

// A size computed through the aspect ratio, cut towards zero and kept within the members' range.
quint32 ScaledSize(double dSize)
{
    // The negated test also catches NaN: zero, negatives and NaN give 0, and an infinite quotient
    // (aspect ratio 0) becomes the largest quint32.
    if (!(dSize > 0))
        return 0;
    return static_cast<quint32>(std::min(dSize, double(std::numeric_limits<quint32>::max())));
}

} // namespace

// Every child gets this dialog or the options group as parent, so Qt deletes them with the dialog;
// m_pOkButton is filled in the body.
CExportDialog::CExportDialog(QWidget* pParent, QUuid* pClsid, std::unique_ptr<EncoderParameters>* ppParams)
    : QDialog(pParent)
    , m_pClsid(pClsid)
    , m_ppParams(ppParams)
    , m_pWidthEdit(new QLineEdit(this))
    , m_pHeightEdit(new QLineEdit(this))
    , m_pKeepAspectCheck(new QCheckBox(tr("&Maintain aspect ratio"), this))
    , m_pFileNameEdit(new CQvFileBrowseEdit(this))
    , m_pFormatList(new QComboBox(this))
    , m_pOptionsGroup(new QGroupBox(tr("File Format Options"), this))
    , m_pJpegPage(new CJpegOptionsPage(m_pOptionsGroup))
    , m_pTiffPage(new CTiffOptionsPage(m_pOptionsGroup))
    , m_pOkButton(nullptr)
{
    setWindowTitle(tr("Export"));

    auto* pWidthLabel = new QLabel(tr("&Width:"), this);
    pWidthLabel->setBuddy(m_pWidthEdit);
    auto* pHeightLabel = new QLabel(tr("&Height:"), this);
    pHeightLabel->setBuddy(m_pHeightEdit);
    auto* pFileNameLabel = new QLabel(tr("&Filename:"), this);
    pFileNameLabel->setBuddy(m_pFileNameEdit);
    auto* pFormatLabel = new QLabel(tr("File f&ormat:"), this);
    pFormatLabel->setBuddy(m_pFormatList);

    // Sizes are a few digits; paths are long.
    const int nSizeWidth = m_pWidthEdit->fontMetrics().horizontalAdvance(QStringLiteral("0000000000"));
    m_pWidthEdit->setMaximumWidth(nSizeWidth);
    m_pHeightEdit->setMaximumWidth(nSizeWidth);
    m_pFileNameEdit->setMinimumWidth(m_pFileNameEdit->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 50);

    auto* pGrid = new QGridLayout;
    pGrid->addWidget(pWidthLabel, 0, 0);
    pGrid->addWidget(m_pWidthEdit, 0, 1);
    pGrid->addWidget(pHeightLabel, 0, 2);
    pGrid->addWidget(m_pHeightEdit, 0, 3);
    // The check box sits under the size boxes across columns 1 to 3; column 4 takes the stretch,
    // so the short boxes keep their width.
    pGrid->addWidget(m_pKeepAspectCheck, 1, 1, 1, 3);
    pGrid->addWidget(pFileNameLabel, 2, 0);
    pGrid->addWidget(m_pFileNameEdit, 2, 1, 1, 4);
    pGrid->addWidget(pFormatLabel, 3, 0);
    pGrid->addWidget(m_pFormatList, 3, 1, 1, 4);
    pGrid->setColumnStretch(4, 1);

    // Both pages share one place in the group; the group keeps room for the
    // larger one even while neither is shown, so the dialog does not jump.
    auto* pPages = new QGridLayout(m_pOptionsGroup);
    for (CEncoderOptionsPage* pPage :
         { static_cast<CEncoderOptionsPage*>(m_pJpegPage), static_cast<CEncoderOptionsPage*>(m_pTiffPage) }) {
        QSizePolicy policy = pPage->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        pPage->setSizePolicy(policy);
        pPage->hide();
        pPages->addWidget(pPage, 0, 0);
    }

    auto* pButtons = new QDialogButtonBox(this);
    // Default button, so Enter in a box triggers OK and with it the overridden accept.
    m_pOkButton = pButtons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
    m_pOkButton->setDefault(true);
    pButtons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    // accepted goes to the override, which validates before closing.
    connect(pButtons, &QDialogButtonBox::accepted, this, &CExportDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pGrid);
    pLayout->addWidget(m_pOptionsGroup);
    pLayout->addWidget(pButtons);

    for (const ExportFormatInfo& info : kFormats)
        m_pFormatList->addItem(tr(info.pszListText), static_cast<int>(info.format));

    connect(m_pWidthEdit, &QLineEdit::textEdited, this, &CExportDialog::OnWidthEdited);
    connect(m_pHeightEdit, &QLineEdit::textEdited, this, &CExportDialog::OnHeightEdited);
    connect(m_pKeepAspectCheck, &QCheckBox::clicked, this, &CExportDialog::OnKeepAspectClicked);
}

CExportDialog::~CExportDialog() = default;

void CExportDialog::NoteExported()
{
    // max keeps the counter from going back when a dialog holding a lower number is noted after
    // one holding a higher number; exporting as export4 moves the next proposal to at least 5.
    g_nNextExportNumber = std::max(g_nNextExportNumber, m_nNumber + 1);
}

QString CExportDialog::GetFileName() const
{
    return m_pFileNameEdit->text();
}

void CExportDialog::showEvent(QShowEvent* pEvent)
{
    // The caller sets the members between construction and exec.
    if (!m_bInitialized) {
        // Set first, so a later hide and show neither proposes a new name nor resets the boxes.
        m_bInitialized = true;
        OnInitDialog();
    }
    QDialog::showEvent(pEvent);
}

void CExportDialog::OnInitDialog()
{
    // A proposal never names a picture already there, from this run or an earlier one.
    m_nNumber = g_nNextExportNumber;
    // Numbers are tried upward from the shared counter; with export1 to export3 on disk and the
    // counter at 1, the proposal is export4.
    while (IsExportNameTaken(g_folders.exportFolder, m_nNumber))
        ++m_nNumber;
    m_pFileNameEdit->setText(QStringLiteral("%1export%2.jpg").arg(g_folders.exportFolder).arg(m_nNumber));
    UpdateData(false);
    m_pFileNameEdit->SetDialogOptions(false, CQvFileBrowseEdit::kPathMustExist | CQvFileBrowseEdit::kEnableSizing);
    // Index 0 and the direct call handle the first entry, BMP, once: the proposed .jpg becomes
    // .bmp, the encoder is looked up and no page shows. The signal is connected only afterwards.
    m_pFormatList->setCurrentIndex(0);
    OnFormatChange();
    connect(m_pFormatList, &QComboBox::currentIndexChanged, this, &CExportDialog::OnFormatChange);
}

bool CExportDialog::UpdateData(bool bSaveAndValidate)
{
    if (!bSaveAndValidate) {
        m_pWidthEdit->setText(QString::number(m_nWidth));
        m_pHeightEdit->setText(QString::number(m_nHeight));
        m_pKeepAspectCheck->setChecked(m_bKeepAspect);
        return true;
    }
    // Width first, then height; a value that parses is stored at once, so a good width is kept
    // even when the height is then refused.
    for (auto [pEdit, pnValue] : { std::pair { m_pWidthEdit, &m_nWidth }, std::pair { m_pHeightEdit, &m_nHeight } }) {
        if (!ParseUnsigned(pEdit->text(), *pnValue)) {
            QMessageBox::warning(this, ApplicationTitle(), tr("Please enter a positive integer."));
            pEdit->setFocus();
            pEdit->selectAll();
            return false;
        }
    }
    m_bKeepAspect = m_pKeepAspectCheck->isChecked();
    return true;
}

ExportFormat CExportDialog::SelectedFormat() const
{
    return static_cast<ExportFormat>(m_pFormatList->currentData().toInt());
}

void CExportDialog::OnFormatChange()
{
    const ExportFormatInfo& info = FormatInfo(SelectedFormat());
    // Only the file name's extension goes: a dot in a folder name stays.
    m_pFileNameEdit->setText(ReplacePathExt(m_pFileNameEdit->text(), QLatin1String(info.pszExtension)));
    // The encoder is written through the caller's pointer at each change, so it follows the list
    // without waiting for OK.
    FindEncoderClsid(QLatin1String(info.pszMimeType), *m_pClsid);

    CEncoderOptionsPage* pPage = nullptr;
    if (info.format == ExportFormat::Jpeg)
        pPage = m_pJpegPage;
    else if (info.format == ExportFormat::Tiff)
        pPage = m_pTiffPage;
    // Hides and shows only on a real change; a hidden page keeps its room, so switching does not
    // resize the dialog.
    if (m_pCurrentPage != nullptr && m_pCurrentPage != pPage)
        m_pCurrentPage->hide();
    if (pPage != nullptr && pPage != m_pCurrentPage)
        pPage->show();
    m_pCurrentPage = pPage;
}

// Only the user's own edits come here (textEdited), never the dialog's
// writes to the other box, so the two boxes cannot feed back into each other.
// Text that is no number yet waits for OK, where it is refused.
void CExportDialog::OnWidthEdited()
{
    // With the box unchecked or the text not a number, m_nWidth keeps its value and the height is
    // left alone.
    if (!m_pKeepAspectCheck->isChecked() || !ParseUnsigned(m_pWidthEdit->text(), m_nWidth))
        return;
    // Example: with m_dAspectRatio 1.5, typing 301 gives 301 / 1.5 = 200.67, cut to a height of
    // 200.
    m_nHeight = ScaledSize(m_nWidth / m_dAspectRatio);
    m_pHeightEdit->setText(QString::number(m_nHeight));
}

void CExportDialog::OnHeightEdited()
{
    if (!m_pKeepAspectCheck->isChecked() || !ParseUnsigned(m_pHeightEdit->text(), m_nHeight))
        return;
    m_nWidth = ScaledSize(m_nHeight * m_dAspectRatio);
    m_pWidthEdit->setText(QString::number(m_nWidth));
}

void CExportDialog::OnKeepAspectClicked()
{
    m_bKeepAspect = m_pKeepAspectCheck->isChecked();
    // Checking the box recomputes the height from the current width text; unchecking it changes no
    // size.
    if (m_bKeepAspect)
        OnWidthEdited();
}

void CExportDialog::accept()
{
    const ExportFormatInfo& info = FormatInfo(SelectedFormat());
    // BMP, GIF and PNG leave the caller's parameter block as it was; JPEG keeps the encoder that
    // OnFormatChange found.
    switch (info.format) {
    case ExportFormat::Jpeg:
        m_pJpegPage->FillEncoderParameters(m_ppParams);
        break;
    case ExportFormat::Tiff:
        FindEncoderClsid(QLatin1String(info.pszMimeType), *m_pClsid);
        m_pTiffPage->FillEncoderParameters(m_ppParams);
        break;
    case ExportFormat::Bmp:
    case ExportFormat::Gif:
    case ExportFormat::Png:
        FindEncoderClsid(QLatin1String(info.pszMimeType), *m_pClsid);
        break;
    }
    // The sizes are checked after the encoder data is stored; a refused size keeps the dialog open
    // with the failing box focused, and the next OK stores everything again.
    if (!UpdateData(true))
        return;
    QDialog::accept();
}
