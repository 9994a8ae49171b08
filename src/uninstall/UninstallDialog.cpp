/*
 * Shows the project's title with Uninstall, Exit and About buttons, and a progress bar that stays
 * hidden until the removal starts. Uninstall runs CUninstaller with two callbacks: one asks
 * whether to remove system files, and one moves the bar on by one step. It then keeps the script
 * path, marks the removal done, shows the outcome and accepts the dialog. Exit rejects the dialog.
 */
#include "uninstall/UninstallDialog.h"

#include "uninstall/UninstallAboutDialog.h"
#include "uninstall/UninstallText.h"
#include "uninstall/Uninstaller.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

CUninstallDialog::CUninstallDialog(const CUninstallLog& log, QString strProgramPath, QWidget* pParent)
    : QDialog(pParent)
    , m_log(log)
    , m_strProgramPath(std::move(strProgramPath))
{
    setWindowTitle(QStringLiteral("Uninstall"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/tintovera32.png")));

    m_pTitle = new QLabel(UninstallText::Title().arg(m_log.GetProjectName()));
    m_pTitle->setObjectName(QStringLiteral("title"));
    m_pTitle->setWordWrap(true);
    m_pProgress = new QProgressBar;
    m_pProgress->setObjectName(QStringLiteral("progress"));
    m_pProgress->setTextVisible(false);
    m_pProgress->hide();

    auto* pAbout = new QPushButton(UninstallText::AboutItem());
    pAbout->setObjectName(QStringLiteral("about"));
    // With auto-default off, Enter goes to the default Uninstall button and not to whichever
    // button has focus.
    pAbout->setAutoDefault(false);
    m_pUninstall = new QPushButton(QStringLiteral("&Uninstall"));
    m_pUninstall->setObjectName(QStringLiteral("uninstall"));
    m_pUninstall->setDefault(true);
    auto* pExit = new QPushButton(QStringLiteral("E&xit"));
    pExit->setObjectName(QStringLiteral("exit"));
    pExit->setAutoDefault(false);
    connect(pAbout, &QPushButton::clicked, this, &CUninstallDialog::OnAbout);
    connect(m_pUninstall, &QPushButton::clicked, this, &CUninstallDialog::OnUninstall);
    connect(pExit, &QPushButton::clicked, this, &QDialog::reject);

    auto* pButtons = new QHBoxLayout;
    pButtons->addWidget(pAbout);
    pButtons->addStretch(1);
    pButtons->addWidget(m_pUninstall);
    pButtons->addWidget(pExit);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pTitle);
    pLayout->addWidget(m_pProgress);
    pLayout->addLayout(pButtons);
}

void CUninstallDialog::OnUninstall()
{
    // One click only: the program ends after the removal.
    m_pUninstall->setEnabled(false);
    CUninstaller uninstaller(m_log, m_strProgramPath);
    // The range equals the step count, and each step callback adds 1, so the bar is full when
    // every step has reported.
    m_pProgress->setRange(0, uninstaller.GetStepCount());
    m_pProgress->setValue(0);
    m_pProgress->show();
    m_strScriptPath = uninstaller.Remove(
        [this](const QStringList& files) {
            // One file is asked about by name; several are asked about with their count and the
            // first name.
            const QString strQuestion = files.size() == 1
                                            ? UninstallText::AskSystemFile().arg(files.constFirst())
                                            : UninstallText::AskSystemFiles().arg(files.size()).arg(files.constFirst());
            // Only Yes allows the removal; any other answer returns false.
            return QMessageBox::question(this, windowTitle(), strQuestion, QMessageBox::Yes | QMessageBox::No)
                   == QMessageBox::Yes;
        },
        [this] { m_pProgress->setValue(m_pProgress->value() + 1); });
    m_bRemoved = true;
    ShowOutcome(uninstaller);
    // Accepting ends exec(), after which the caller reads GetScriptPath.
    accept();
}

void CUninstallDialog::ShowOutcome(const CUninstaller& uninstaller)
{
    QStringList lines;
    // Entries that failed are listed before refused ones.
    for (const LeftEntry& left : uninstaller.GetFailed())
        lines.append(UninstallText::NotRemoved().arg(left.strEntry, left.strReason));
    for (const LeftEntry& left : uninstaller.GetRefused())
        lines.append(UninstallText::Refused().arg(left.strEntry, left.strReason));
    if (lines.isEmpty()) {
        QMessageBox::information(this, windowTitle(), UninstallText::Complete());
        return;
    }
    // The box names the first few; the details hold them all.
    constexpr qsizetype kShownLines = 10;
    // With 14 lines, the box shows the heading, the first 10 lines, and a note for the other 4;
    // the details hold all 14.
    QString strText = UninstallText::CompleteExcept(lines.size()) + QLatin1Char('\n');
    strText += lines.mid(0, kShownLines).join(QLatin1Char('\n'));
    if (lines.size() > kShownLines)
        strText += QLatin1Char('\n') + UninstallText::More().arg(lines.size() - kShownLines);
    QMessageBox box(QMessageBox::Warning, windowTitle(), strText, QMessageBox::Ok, this);
    box.setDetailedText(lines.join(QLatin1Char('\n')));
    box.exec();
}

void CUninstallDialog::OnAbout()
{
    // Opened modally over this dialog.
    CUninstallAboutDialog dialog(this);
    dialog.exec();
}
