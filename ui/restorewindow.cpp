/*
 * Drives the restore dialog. Opening an archive fills the tree model, through a sort-and-filter
 * proxy, with either the archive's own entries or, when the as-of-run box is ticked and a chain
 * can be built, the chain's entries. The restore buttons pass the chosen names to start(), which
 * unlocks the archive if needed, sums the bytes to write and runs the ArchiveRestore or
 * ChainRestore restore on a QThread. The worker reaches the window only through atomics, a
 * mutex-guarded current name, queued calls to showProgress and blocking calls to askExisting. Its
 * finished signal leads to onFinished, which reports the outcome and clears m_thread;
 * updateButtons must follow every change of m_thread, m_restore, the target or the selection.
 */
#include "ui/restorewindow.h"

#include "engine/backupmanifest.h"
#include "history/backuphistory.h"
#include "restore/archivechain.h"
#include "restore/chainrestore.h"
#include "restore/entryselection.h"
#include "ui/archivetreemodel.h"
#include "ui/helppage.h"
#include "ui/prompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSortFilterProxyModel>
#include <QThread>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
// The choices of the existing-files box, in its order.
const ExistingFiles kExistingChoices[] = {ExistingFiles::Ask, ExistingFiles::Skip,
                                          ExistingFiles::Older, ExistingFiles::Rename};
// The progress bar counts in thousandths.
constexpr int kProgressSteps = 1000;

// Whether the archive may be one of a differential or incremental backup:
// its manifest says so (or cannot be read, which choosing the tree as of
// its run then tells), or, encrypted, it holds an entry of a manifest's
// name, read once the password is known.
bool mayBeOfChain(ArchiveRestore &restore)
{
    // For an encrypted archive the manifest is not parsed; any entry whose name starts with the
    // manifest prefix counts as a sign of a chain.
    if (restore.isEncrypted()) {
        for (const ArchiveEntry &entry : restore.entries()) {
            if (entry.name.startsWith(".vaultwise/manifest"))
                return true;
        }
        return false;
    }
    QByteArray text;
    // A negative index is taken as no manifest, so the archive is treated as a plain one.
    if (restore.manifestIndex(&text) < 0)
        return false;
    BackupManifest manifest;
    QString error;
    // A manifest that fails to parse still counts as a possible chain; building the chain when the
    // box is ticked is what settles it.
    return !BackupManifest::parse(text, &manifest, &error) ||
           manifest.type != BackupManifest::Type::Full;
}
} // namespace

// Every widget is made in the initializers, so all member pointers are valid before any connect
// below; widgets made without a parent are adopted by the dialog once the layouts are installed on
// it.
RestoreWindow::RestoreWindow(const RestoreSource &source, Prompter *prompter,
                             const QString &archive, QWidget *parent)
    : QDialog(parent), m_prompter(prompter), m_source(source), m_model(new ArchiveTreeModel(this)),
      m_filterModel(new QSortFilterProxyModel(this)), m_archiveBox(new QComboBox),
      m_asOfRun(new QCheckBox(tr("Show the &tree as of this run (each file from the archive of "
                                 "its chain that holds it)"))),
      m_filter(new QLineEdit), m_tree(new QTreeView), m_toOriginal(new QRadioButton),
      m_toFolder(new QRadioButton(tr("Another folder:"))), m_folder(new QLineEdit),
      m_browseFolder(new QPushButton(tr("Browse..."))), m_existing(new QComboBox),
      m_progress(new QProgressBar), m_status(new QLabel), m_notRestored(new QPlainTextEdit),
      m_restoreSelected(new QPushButton(tr("Restore &Selected"))),
      m_restoreAll(new QPushButton(tr("Restore &All"))), m_cancel(new QPushButton(tr("Cancel"))),
      m_pickArchive(new QPushButton(tr("&Open Archive...")))
{
    setObjectName(QStringLiteral("RestoreWindow"));
    setWindowTitle(tr("Restore"));
    setWindowIcon(QIcon(QStringLiteral(":/Vaultwise/Vaultwise.ico")));
    resize(820, 600);

    m_archiveBox->setObjectName(QStringLiteral("cmbArchive"));
    m_archiveBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Each item shows the native path but keeps the stored path as its data, which findData in
    // openArchive and onArchiveChosen compare against.
    for (const QString &path : m_source.archives)
        m_archiveBox->addItem(QDir::toNativeSeparators(path), path);
    m_pickArchive->setObjectName(QStringLiteral("btnOpenArchive"));
    auto *archiveRow = new QHBoxLayout;
    auto *archiveLabel = new QLabel(tr("Arc&hive:"));
    archiveLabel->setBuddy(m_archiveBox);
    archiveRow->addWidget(archiveLabel);
    archiveRow->addWidget(m_archiveBox, 1);
    archiveRow->addWidget(m_pickArchive);

    m_asOfRun->setObjectName(QStringLiteral("checkAsOfRun"));
    // The source's wish only sets the starting state; openArchive unticks the box silently when
    // the archive cannot be of a chain.
    m_asOfRun->setChecked(m_source.asOfRun);

    m_filter->setObjectName(QStringLiteral("editFilter"));
    m_filter->setPlaceholderText(tr("Show only names containing..."));
    m_filter->setClearButtonEnabled(true);
    auto *filterRow = new QHBoxLayout;
    auto *filterLabel = new QLabel(tr("&Filter:"));
    filterLabel->setBuddy(m_filter);
    filterRow->addWidget(filterLabel);
    filterRow->addWidget(m_filter, 1);

    m_filterModel->setSourceModel(m_model);
    // Recursive filtering keeps the folders above a matching name, so a match deep in the tree
    // stays reachable.
    m_filterModel->setRecursiveFilteringEnabled(true);
    m_filterModel->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_filterModel->setFilterKeyColumn(ArchiveTreeModel::NameColumn);
    // Sorting uses the model's own sort role rather than the shown text, so sizes and dates are
    // not compared as strings.
    m_filterModel->setSortRole(ArchiveTreeModel::SortRole);
    m_tree->setObjectName(QStringLiteral("viewEntries"));
    m_tree->setModel(m_filterModel);
    m_tree->setUniformRowHeights(true);
    m_tree->setAlternatingRowColors(true);
    m_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setSortingEnabled(true);
    m_tree->sortByColumn(ArchiveTreeModel::NameColumn, Qt::AscendingOrder);
    m_tree->header()->setStretchLastSection(false);
    m_tree->header()->setSectionResizeMode(ArchiveTreeModel::NameColumn, QHeaderView::Stretch);
    m_tree->header()->setSectionResizeMode(ArchiveTreeModel::SizeColumn,
                                           QHeaderView::ResizeToContents);
    m_tree->header()->setSectionResizeMode(ArchiveTreeModel::ModifiedColumn,
                                           QHeaderView::ResizeToContents);

    // Where to and what to do with existing files.
    m_toOriginal->setObjectName(QStringLiteral("radioOriginal"));
    // Without a root folder the original place cannot be chosen: the option is disabled, and the
    // other-folder option is checked instead.
    m_toOriginal->setText(
        m_source.rootFolder.isEmpty()
            ? tr("The original place (the project has no root folder)")
            : tr("The original place: %1").arg(QDir::toNativeSeparators(m_source.rootFolder)));
    m_toOriginal->setEnabled(!m_source.rootFolder.isEmpty());
    m_toFolder->setObjectName(QStringLiteral("radioFolder"));
    m_folder->setObjectName(QStringLiteral("editFolder"));
    m_browseFolder->setObjectName(QStringLiteral("btnBrowseFolder"));
    (m_source.rootFolder.isEmpty() ? m_toFolder : m_toOriginal)->setChecked(true);
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(m_toFolder);
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(m_browseFolder);
    m_existing->setObjectName(QStringLiteral("cmbExisting"));
    // The order of these texts must match kExistingChoices, since start() maps the current index
    // straight into that array.
    m_existing->addItems({tr("Ask for each file"), tr("Skip them"), tr("Overwrite only if older"),
                          tr("Keep both (the restored one renamed)")});
    auto *existingRow = new QHBoxLayout;
    auto *existingLabel = new QLabel(tr("&Existing files:"));
    existingLabel->setBuddy(m_existing);
    existingRow->addWidget(existingLabel);
    existingRow->addWidget(m_existing);
    existingRow->addStretch(1);
    auto *whereBox = new QGroupBox(tr("Restore to"));
    auto *whereLayout = new QVBoxLayout(whereBox);
    whereLayout->addWidget(m_toOriginal);
    whereLayout->addLayout(folderRow);
    whereLayout->addLayout(existingRow);

    m_progress->setObjectName(QStringLiteral("progressRestore"));
    m_progress->setRange(0, kProgressSteps);
    m_progress->setValue(0);
    m_status->setObjectName(QStringLiteral("lblStatus"));
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_notRestored->setObjectName(QStringLiteral("editNotRestored"));
    m_notRestored->setReadOnly(true);
    m_notRestored->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_notRestored->setMaximumHeight(110);
    // The list of entries that cannot be restored is shown only when it has lines.
    m_notRestored->setVisible(false);

    m_restoreSelected->setObjectName(QStringLiteral("btnRestoreSelected"));
    m_restoreAll->setObjectName(QStringLiteral("btnRestoreAll"));
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    // Close emits rejected, which reaches the overridden reject(), so a running restore is stopped
    // before the dialog closes.
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close | QDialogButtonBox::Help);
    buttons->addButton(m_restoreSelected, QDialogButtonBox::ActionRole);
    buttons->addButton(m_restoreAll, QDialogButtonBox::ActionRole);
    buttons->addButton(m_cancel, QDialogButtonBox::ActionRole);
    buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("btnClose"));
    buttons->button(QDialogButtonBox::Help)->setObjectName(QStringLiteral("btnHelp"));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(archiveRow);
    layout->addWidget(m_asOfRun);
    layout->addLayout(filterRow);
    layout->addWidget(m_tree, 1);
    layout->addWidget(whereBox);
    layout->addWidget(m_progress);
    layout->addWidget(m_status);
    layout->addWidget(m_notRestored);
    layout->addWidget(buttons);

    // activated, unlike currentIndexChanged, fires only on the user's choice, so setCurrentIndex
    // in openArchive does not reopen the archive.
    connect(m_archiveBox, &QComboBox::activated, this, &RestoreWindow::onArchiveChosen);
    connect(m_asOfRun, &QCheckBox::toggled, this, &RestoreWindow::onAsOfRunToggled);
    connect(m_pickArchive, &QPushButton::clicked, this, &RestoreWindow::onPickArchive);
    connect(m_browseFolder, &QPushButton::clicked, this, &RestoreWindow::onPickFolder);
    // Typing a folder picks the other-folder option, and the buttons are rechecked since the
    // target may have become empty or not.
    connect(m_folder, &QLineEdit::textEdited, this, [this] {
        m_toFolder->setChecked(true);
        updateButtons();
    });
    // One radio is enough to watch: both share the group box as parent, so checking either one
    // toggles m_toOriginal.
    connect(m_toOriginal, &QRadioButton::toggled, this, &RestoreWindow::updateButtons);
    connect(m_filter, &QLineEdit::textChanged, this, &RestoreWindow::onFilterChanged);
    connect(m_tree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &RestoreWindow::updateButtons);
    connect(m_restoreSelected, &QPushButton::clicked, this, &RestoreWindow::restoreSelected);
    connect(m_restoreAll, &QPushButton::clicked, this, &RestoreWindow::restoreAll);
    // Cancel only sets the flag; the worker reads it and ends on its own, and onFinished then
    // tidies up.
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_cancelled.store(true); });
    connect(buttons, &QDialogButtonBox::rejected, this, &RestoreWindow::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, &RestoreWindow::onHelp);
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this,
            &RestoreWindow::onHelp);

    // An empty argument falls back to the first of the source's archives; value(0) gives an empty
    // string when the list is empty, which leads to the hint instead.
    const QString first = archive.isEmpty() ? m_source.archives.value(0) : archive;
    if (!first.isEmpty())
        openArchive(first);
    else
        m_status->setText(tr("No backup of this project is recorded: open an archive."));
    updateButtons();
}

RestoreWindow::~RestoreWindow()
{
    if (QThread *thread = m_thread) {
        // The worker may wait for an answer from this thread: it is told to
        // stop, and its questions are answered until it has.
        disconnect(thread, nullptr, this, nullptr);
        // Once m_closing is set, each new question from the worker cancels the restore instead of
        // being sent to this thread.
        m_closing.store(true);
        m_cancelled.store(true);
        // wait(20) returns false while the thread still runs, so short waits alternate with event
        // processing; user input is left out so no click acts on the window meanwhile.
        while (!thread->wait(20))
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // The thread is deleted here directly, since onFinished, which would have called
        // deleteLater, was disconnected.
        delete thread;
    }
}

void RestoreWindow::reject()
{
    // A running restore is stopped first; the window closes once it ends.
    if (m_thread) {
        // onFinished sees m_closing and then calls QDialog::reject itself.
        m_cancelled.store(true);
        m_closing.store(true);
        return;
    }
    QDialog::reject();
}

void RestoreWindow::openArchive(const QString &path)
{
    // Every trace of the previous archive is cleared first, so a failed open leaves no stale tree,
    // chain or password behind.
    m_chain.reset();
    m_ofChain = false;
    m_archivePath.clear();
    m_passwordKnown = false;
    m_model->setEntries({});
    m_notRestored->clear();
    m_notRestored->setVisible(false);
    m_progress->setValue(0);
    int index = m_archiveBox->findData(path);
    // A path not yet in the box is put at the top of the list.
    if (index < 0) {
        m_archiveBox->insertItem(0, QDir::toNativeSeparators(path), path);
        index = 0;
    }
    m_archiveBox->setCurrentIndex(index);
    auto restore = std::make_unique<ArchiveRestore>(path);
    QString error;
    // On failure m_restore is dropped and m_archivePath stays empty, which archive() reports and
    // updateButtons reads as nothing to restore.
    if (!restore->open(&error)) {
        m_restore.reset();
        m_status->setText(error);
        updateButtons();
        return;
    }
    m_restore = std::move(restore);
    m_archivePath = path;
    m_ofChain = mayBeOfChain(*m_restore);
    if (!m_ofChain) {
        // The blocker keeps the untick from calling onAsOfRunToggled; the call below happens once
        // in any case.
        const QSignalBlocker blocker(m_asOfRun);
        m_asOfRun->setChecked(false);
    }
    onAsOfRunToggled(m_asOfRun->isChecked());
}

void RestoreWindow::onAsOfRunToggled(bool checked)
{
    // The chain is always dropped first, so unticking, or any failure below, falls back to the
    // archive's own entries.
    m_chain.reset();
    QString error;
    if (checked && m_restore) {
        // unlock with an empty selection checks the archive as a whole; the password it settles is
        // then handed to the chain.
        if (m_restore->isEncrypted() && !unlock({})) {
            error = tr("The tree as of the run needs the archive's password.");
        } else {
            const BackupHistory history(BackupHistory::defaultDatabaseFile());
            ArchiveChain chain(&history);
            if (m_restore->isEncrypted())
                chain.setPassword(m_password);
            // Only a Built result gives a chain; any other result shows the builder's error in a
            // warning.
            if (chain.build(m_archivePath, &error) == ArchiveChain::Built)
                m_chain = std::make_unique<ChainRestore>(chain);
            else
                m_prompter->message(this, QMessageBox::Warning, tr("Restore"), error,
                                    QMessageBox::Ok, QMessageBox::Ok);
        }
        // Without a chain the box is unticked silently, so it never stays ticked while the archive
        // alone is shown.
        if (!m_chain) {
            const QSignalBlocker blocker(m_asOfRun);
            m_asOfRun->setChecked(false);
        }
    }
    showEntries();
    // What kept the tree as of the run from showing.
    if (!m_chain && !error.isEmpty())
        m_status->setText(error);
}

void RestoreWindow::showEntries()
{
    m_notRestored->clear();
    m_notRestored->setVisible(false);
    if (!m_restore)
        return;
    // The chain's entries replace the archive's whenever a chain exists; start() sums its bytes
    // over the same list.
    const QList<ArchiveEntry> &entries = m_chain ? m_chain->entries() : m_restore->entries();
    m_model->setEntries(entries);
    // Only the top level is opened; the filter opens everything once text is typed.
    m_tree->expandToDepth(0);
    qint64 bytes = 0;
    int files = 0;
    for (const ArchiveEntry &entry : entries) {
        // Folders count toward neither the file count nor the bytes.
        if (!entry.folder) {
            bytes += entry.size;
            ++files;
        }
    }
    const QLocale locale;
    if (m_chain) {
        QSet<QString> archives;
        // archiveOf(i) names the archive that supplies entry i; empty names are left out and the
        // set counts each archive once, so entries from a, a, b, none, b give 2 archives.
        for (qsizetype i = 0; i < entries.size(); ++i) {
            if (!m_chain->archiveOf(i).isEmpty())
                archives.insert(m_chain->archiveOf(i));
        }
        QString text = tr("As of this run: %1 files, %2, from %3 archives")
                           .arg(locale.toString(files), locale.formattedDataSize(bytes),
                                locale.toString(archives.size()));
        // Entries the chain holds but cannot supply are listed below the tree rather than hidden.
        const QStringList lines = failureLines(m_chain->unavailable());
        if (!lines.isEmpty()) {
            text += tr("; %1 of them cannot be restored (listed below)")
                        .arg(locale.toString(lines.size()));
            m_notRestored->setPlainText(lines.join(QLatin1Char('\n')));
            m_notRestored->setVisible(true);
        }
        m_status->setText(text);
    } else {
        m_status->setText(tr("%1 files, %2%3")
                              .arg(locale.toString(files), locale.formattedDataSize(bytes),
                                   m_restore->isEncrypted() ? tr(", encrypted") : QString()));
    }
    updateButtons();
}

QStringList RestoreWindow::failureLines(const QList<RestoreFailure> &failures)
{
    QStringList lines;
    for (const RestoreFailure &failure : failures) {
        // A throwaway entry lends its displayName, so each failure is named the same way as in the
        // tree.
        ArchiveEntry entry;
        entry.name = failure.name;
        lines << tr("%1: %2").arg(entry.displayName(), failure.reason);
    }
    return lines;
}

void RestoreWindow::onArchiveChosen(int index)
{
    const QString path = m_archiveBox->itemData(index).toString();
    // Choosing the archive already open does nothing, so its tree, chain and password are kept.
    if (!path.isEmpty() && path != m_archivePath)
        openArchive(path);
}

void RestoreWindow::onPickArchive()
{
    // The picker starts beside the open archive, else in the project's backup folder.
    const QString start =
        m_archivePath.isEmpty() ? m_source.backupFolder : QFileInfo(m_archivePath).absolutePath();
    const QString path = m_prompter->openFileName(this, tr("Open archive"), start,
                                                  tr("Archives (*.zip *.exe);;All files (*)"));
    if (!path.isEmpty())
        openArchive(path);
}

void RestoreWindow::onPickFolder()
{
    // The picker starts at the typed folder, else at the project's root folder.
    const QString start = m_folder->text().isEmpty() ? m_source.rootFolder : m_folder->text();
    const QString folder =
        m_prompter->existingFolder(this, tr("Select the folder to restore into"), start);
    if (folder.isEmpty())
        return;
    m_folder->setText(QDir::toNativeSeparators(folder));
    m_toFolder->setChecked(true);
    updateButtons();
}

void RestoreWindow::onFilterChanged(const QString &text)
{
    // A fixed string, so characters such as * or ? in the filter are matched literally.
    m_filterModel->setFilterFixedString(text);
    // Every match is shown expanded; an empty filter leaves the expansion as it is.
    if (!text.isEmpty())
        m_tree->expandAll();
}

void RestoreWindow::onHelp()
{
    HelpPage::open(this, m_prompter, QStringLiteral("restore.html"));
}

QString RestoreWindow::targetFolder() const
{
    // An empty result means nowhere to restore, which disables both restore buttons; the typed
    // folder is trimmed and given forward slashes, while the root folder is returned as stored.
    if (m_toOriginal->isChecked())
        return m_source.rootFolder;
    return QDir::fromNativeSeparators(m_folder->text().trimmed());
}

void RestoreWindow::updateButtons()
{
    // The enabled states are recomputed from the window's state each time: while a restore runs,
    // every control handled here except Cancel is disabled.
    const bool running = m_thread != nullptr;
    // Restoring needs an open archive, no restore running and a target; Restore Selected also
    // needs a selection.
    const bool ready = m_restore && !running && !targetFolder().isEmpty();
    m_restoreSelected->setEnabled(ready && m_tree->selectionModel()->hasSelection());
    m_restoreAll->setEnabled(ready);
    m_cancel->setEnabled(running);
    m_archiveBox->setEnabled(!running);
    // The as-of-run box is offered only for an archive that may be of a chain.
    m_asOfRun->setEnabled(!running && m_ofChain);
    m_pickArchive->setEnabled(!running);
    m_toOriginal->setEnabled(!running && !m_source.rootFolder.isEmpty());
    m_toFolder->setEnabled(!running);
    m_folder->setEnabled(!running);
    m_browseFolder->setEnabled(!running);
    m_existing->setEnabled(!running);
}

void RestoreWindow::restoreSelected()
{
    QList<QByteArray> selection;
    for (const QModelIndex &index :
         m_tree->selectionModel()->selectedRows(ArchiveTreeModel::NameColumn)) {
        // Selected rows are proxy indexes and must be mapped to the model before entryName; rows
        // with an empty name are dropped.
        const QByteArray name = ArchiveTreeModel::entryName(m_filterModel->mapToSource(index));
        if (!name.isEmpty())
            selection << name;
    }
    // An empty list would stand for every entry, so nothing is started when no named row is
    // selected.
    if (!selection.isEmpty())
        start(selection);
}

void RestoreWindow::restoreAll()
{
    // The empty list is the form start() takes for all entries.
    start({});
}

bool RestoreWindow::unlock(const QList<QByteArray> &selection)
{
    // Nothing selected is encrypted, so no password is needed.
    if (!m_restore->isEncrypted(selection))
        return true;
    // The password that opened this archive before, else the project's.
    QByteArray candidate = m_passwordKnown ? m_password : m_source.password;
    bool typed = false;
    const QString title = tr("Password");
    QString label =
        tr("%1 is encrypted. Enter its password:").arg(QFileInfo(m_archivePath).fileName());
    for (;;) {
        // An empty candidate that was not typed is never tried; the loop goes straight to the
        // prompt.
        if (!candidate.isEmpty() || typed) {
            m_restore->setPassword(candidate);
            QString error;
            const ArchiveRestore::Result checked = m_restore->checkPassword(selection, &error);
            if (checked == ArchiveRestore::Finished) {
                m_password = candidate;
                m_passwordKnown = true;
                return true;
            }
            // Any other result is a read error: it is reported once and the attempt given up,
            // since another password cannot help.
            if (checked != ArchiveRestore::WrongPassword) {
                m_prompter->message(this, QMessageBox::Warning, tr("Restore"), error,
                                    QMessageBox::Ok, QMessageBox::Ok);
                return false;
            }
            // A wrong typed password shows the error and asks again; a wrong stored one only
            // changes the prompt's text. E.g. with a wrong project password and a right typed one,
            // the first pass relabels and the second ends with Finished.
            if (typed) {
                m_prompter->message(this, QMessageBox::Warning, title, error, QMessageBox::Ok,
                                    QMessageBox::Ok);
            } else {
                label = tr("The project's password does not open %1. Enter its password:")
                            .arg(QFileInfo(m_archivePath).fileName());
            }
            // The stored password no longer counts as known for this archive.
            m_passwordKnown = false;
        }
        QString text;
        if (!m_prompter->password(this, title, label, &text))
            return false;
        candidate = text.toUtf8();
        typed = true;
    }
}

void RestoreWindow::start(const QList<QByteArray> &selection)
{
    // A second start while one runs, or with no archive open, does nothing.
    if (!m_restore || m_thread)
        return;
    const QString target = targetFolder();
    // The archives of a chain were unlocked when the tree was read.
    if (!m_chain && !unlock(selection)) {
        m_status->setText(tr("Nothing was restored: no password opened the archive."));
        return;
    }
    RestoreRequest request;
    request.target = target;
    // qBound keeps an index of -1 or past the end inside the array, falling back to the first or
    // last choice.
    request.existing = kExistingChoices[qBound(0, m_existing->currentIndex(),
                                               int(std::size(kExistingChoices)) - 1)];
    request.selection = selection;
    // Runs on the worker and blocks until askExisting has run on the window's thread, so file and
    // decision can be captured by reference; when closing it cancels instead, since the window's
    // thread may be waiting on the worker.
    request.ask = [this](const ExistingFile &file) {
        ExistingDecision decision;
        if (m_closing.load()) {
            m_cancelled.store(true);
            return decision;
        }
        QMetaObject::invokeMethod(
            this, [this, &file, &decision] { decision = askExisting(file); },
            Qt::BlockingQueuedConnection);
        return decision;
    };

    // The total covers only files chosen by the selection; showProgress divides by it.
    m_bytesTotal = 0;
    const EntrySelection chosen(selection);
    for (const ArchiveEntry &entry : m_chain ? m_chain->entries() : m_restore->entries()) {
        if (!entry.folder && chosen.contains(entry.name))
            m_bytesTotal += entry.size;
    }
    m_bytesDone.store(0);
    // The flags are reset before the thread exists, so nothing left from a cancelled run stops the
    // new one.
    m_cancelled.store(false);
    m_closing.store(false);
    m_progressPending.store(false);
    m_report = RestoreReport();
    m_error.clear();
    m_progress->setValue(0);
    m_notRestored->clear();
    m_notRestored->setVisible(false);
    m_status->setText(tr("Restoring into %1...").arg(QDir::toNativeSeparators(target)));

    // Called on the workers, one call at a time: the total of what each
    // entry has written so far.
    auto progress = [this, total = qint64(0), written = QHash<QByteArray, qint64>()](
                        const ArchiveEntry &entry, qint64 bytes) mutable {
        // Each call gives an entry's running total, so only the increase is added: calls with 100
        // and then 250 for one entry add 100 and 150. A finished entry's counter is dropped;
        // mutable lets the total and map persist between calls.
        qint64 &known = written[entry.name];
        total += bytes - known;
        known = bytes;
        if (bytes >= entry.size)
            written.remove(entry.name);
        m_bytesDone.store(total);
        {
            QMutexLocker locker(&m_currentLock);
            m_current = entry.displayName();
        }
        // exchange keeps at most one showProgress queued at a time; showProgress clears the flag,
        // so the next report queues another.
        if (!m_progressPending.exchange(true))
            QMetaObject::invokeMethod(this, &RestoreWindow::showProgress, Qt::QueuedConnection);
    };
    // The worker gets copies of request and progress but reads m_chain or m_restore, so neither
    // may be replaced while it runs; updateButtons disables the controls that would open another
    // archive.
    m_thread = QThread::create([this, request, progress] {
        m_result = m_chain
                       ? m_chain->restore(request, &m_cancelled, progress, &m_report, &m_error)
                       : m_restore->restore(request, &m_cancelled, progress, &m_report, &m_error);
    });
    // finished is emitted on the worker, so the automatic connection queues onFinished onto the
    // window's thread.
    connect(m_thread, &QThread::finished, this, &RestoreWindow::onFinished);
    updateButtons();
    m_thread->start();
}

ExistingDecision RestoreWindow::askExisting(const ExistingFile &file)
{
    const QLocale locale;
    // Modified times are seconds since the epoch, shown in the locale's short format.
    auto describe = [&locale](qint64 size, qint64 modified) {
        return tr("%1, modified %2")
            .arg(locale.formattedDataSize(size),
                 locale.toString(QDateTime::fromSecsSinceEpoch(modified), QLocale::ShortFormat));
    };
    ArchiveEntry entry;
    entry.name = file.name;
    const QString details =
        tr("In the folder: %1\nIn the backup: %2")
            .arg(describe(file.size, file.modified), describe(file.entrySize, file.entryModified));
    const QMessageBox::StandardButton answer =
        m_prompter->message(this, QMessageBox::Question, tr("File exists"),
                            tr("%1 already exists. Replace it with the file from the backup?")
                                .arg(QDir::toNativeSeparators(entry.displayName())),
                            QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No |
                                QMessageBox::NoToAll | QMessageBox::Cancel,
                            QMessageBox::No, details);
    // The second field marks the answer as one for all remaining files; Cancel or any other answer
    // cancels the restore and skips this file.
    switch (answer) {
    case QMessageBox::Yes:
        return {ExistingFiles::Overwrite, false};
    case QMessageBox::YesToAll:
        return {ExistingFiles::Overwrite, true};
    case QMessageBox::No:
        return {ExistingFiles::Skip, false};
    case QMessageBox::NoToAll:
        return {ExistingFiles::Skip, true};
    default:
        m_cancelled.store(true);
        return {ExistingFiles::Skip, false};
    }
}

void RestoreWindow::showProgress()
{
    // Cleared first, so a report arriving while this runs queues a fresh call.
    m_progressPending.store(false);
    // A call queued before the restore ended finds m_thread null and leaves the final status
    // alone.
    if (!m_thread)
        return;
    const qint64 done = m_bytesDone.load();
    // E.g. 3 MB done of 12 MB gives 250; qMin caps the value at 1000, and a total of 0 shows 0
    // instead of dividing by zero.
    m_progress->setValue(
        m_bytesTotal > 0 ? int(qMin<qint64>(kProgressSteps, done * kProgressSteps / m_bytesTotal))
                         : 0);
    QString current;
    {
        QMutexLocker locker(&m_currentLock);
        current = m_current;
    }
    const QLocale locale;
    m_status->setText(
        tr("Restoring %1 (%2 of %3)")
            .arg(current, locale.formattedDataSize(done), locale.formattedDataSize(m_bytesTotal)));
}

void RestoreWindow::onFinished()
{
    // deleteLater, since this runs in answer to the thread's own finished signal.
    m_thread->deleteLater();
    m_thread = nullptr;
    // Read once, as it decides both whether to warn and whether to close at the end.
    const bool closing = m_closing.load();
    const QStringList lines = failureLines(m_report.notRestored);
    m_notRestored->setPlainText(lines.join(QLatin1Char('\n')));
    m_notRestored->setVisible(!lines.isEmpty());
    // Any result other than Finished is a failure, shown with the worker's error; the warning box
    // is skipped when the window is closing.
    if (m_result != ArchiveRestore::Finished) {
        m_progress->setValue(0);
        m_status->setText(m_error);
        if (!closing)
            m_prompter->message(this, QMessageBox::Warning, tr("Restore"), m_error, QMessageBox::Ok,
                                QMessageBox::Ok);
    } else if (m_report.cancelled) {
        m_status->setText(tr("Cancelled: %1 files restored; the file being written was removed.")
                              .arg(m_report.restored));
    } else {
        // A full bar only on success; failure resets it to 0 and a cancel leaves it where it
        // stopped.
        m_progress->setValue(kProgressSteps);
        m_status->setText(lines.isEmpty() ? tr("%1 files restored.").arg(m_report.restored)
                                          : tr("%1 files restored, %2 not restored (listed below).")
                                                .arg(m_report.restored)
                                                .arg(lines.size()));
    }
    updateButtons();
    // Emitted after the buttons are updated, so a listener already sees isRestoring() false.
    emit restoreEnded();
    // A close asked for during the restore happens now.
    if (closing)
        QDialog::reject();
}
