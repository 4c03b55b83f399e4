/*
 * Offers a list of share items to the user, either through an installed function or through a
 * modal dialog of its own. Share looks into SheetSlot first and opens the dialog only when the
 * slot is empty. The dialog's buttons copy the items to the clipboard, save them to a folder or
 * open the first file. Its handlers use the caller's list by reference, which holds because exec
 * returns only after the dialog has closed.
 */
#include "platform/packs/ux_share.h"

#include "platform/ui/application.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace kv {

namespace {

// Gathers the items by kind into one clipboard entry with up to three formats, from which the
// pasting program picks. Texts are joined with line breaks and files become local URLs, but only
// the first picture that is not null is taken, since the entry holds a single image.
void CopyToClipboard(const std::vector<TUxShareItem>& items) {
    QStringList texts;
    QImage picture;
    QList<QUrl> files;
    for (const TUxShareItem& item : items) {
        if (item.Kind == TUxShareItem::skText) texts << item.Text;
        if (item.Kind == TUxShareItem::skImage && picture.isNull()) picture = item.Image;
        if (item.Kind == TUxShareItem::skFile) files << QUrl::fromLocalFile(item.FileName);
    }
    // Allocated without a parent because setMimeData takes ownership.
    auto* data = new QMimeData();
    if (!texts.isEmpty()) data->setText(texts.join(u'\n'));
    if (!picture.isNull()) data->setImageData(picture);
    if (!files.isEmpty()) data->setUrls(files);
    QGuiApplication::clipboard()->setMimeData(data);
}

// Files are copied under their own names, texts go into one text file and
// pictures into PNG files.
void SaveToFolder(const std::vector<TUxShareItem>& items, const QString& folder) {
    QDir dir(folder);
    QStringList texts;
    int pictures = 0;
    for (const TUxShareItem& item : items) {
        if (item.Kind == TUxShareItem::skText) texts << item.Text;
        if (item.Kind == TUxShareItem::skFile)
            QFile::copy(item.FileName, dir.filePath(QFileInfo(item.FileName).fileName()));
        // The counter rises before use, so names run picture1.png, picture2.png and so on,
        // whatever items lie between them.
        if (item.Kind == TUxShareItem::skImage)
            item.Image.save(dir.filePath(QStringLiteral("picture%1.png").arg(++pictures)), "PNG");
    }
    if (!texts.isEmpty()) {
        // Truncate replaces the text of an earlier save to the same folder.
        QFile f(dir.filePath(QStringLiteral("shared.txt")));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(texts.join(u'\n').toUtf8());
    }
}

void ShowOurSheet(const std::vector<TUxShareItem>& items) {
    // Qt needs its application object before the first widget is made.
    EnsureQtApplication();
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Share"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("%1 item(s) to share").arg(items.size())));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel);
    QPushButton* copy = buttons->addButton(QStringLiteral("Copy"), QDialogButtonBox::ActionRole);
    QPushButton* save = buttons->addButton(QStringLiteral("Save to folder..."), QDialogButtonBox::ActionRole);
    // Only one file can be opened: the first with a name. Without one the button stays disabled.
    QString firstFile;
    for (const TUxShareItem& item : items)
        if (item.Kind == TUxShareItem::skFile && firstFile.isEmpty()) firstFile = item.FileName;
    QPushButton* open = buttons->addButton(QStringLiteral("Open"), QDialogButtonBox::ActionRole);
    open->setEnabled(!firstFile.isEmpty());
    layout->addWidget(buttons);
    // Buttons with the action role do not close the dialog by themselves, so each handler below
    // calls accept once its work is done.
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(copy, &QPushButton::clicked, &dialog, [&] {
        CopyToClipboard(items);
        dialog.accept();
    });
    QObject::connect(save, &QPushButton::clicked, &dialog, [&] {
        const QString folder = QFileDialog::getExistingDirectory(&dialog, QStringLiteral("Save to folder"));
        // A cancelled folder choice gives an empty path; the share dialog then stays open for
        // another choice.
        if (folder.isEmpty()) return;
        SaveToFolder(items, folder);
        dialog.accept();
    });
    QObject::connect(open, &QPushButton::clicked, &dialog, [&] {
        QDesktopServices::openUrl(QUrl::fromLocalFile(firstFile));
        dialog.accept();
    });
    dialog.exec();
}

// Holds the installed sheet, made on first use; an empty function stands for the built-in dialog.
TUxShareSheet& SheetSlot() {
    static TUxShareSheet sheet;
    return sheet;
}

} // namespace

TUxShareSheet SetShareSheet(TUxShareSheet sheet) {
    // Copied out before the slot is overwritten, so that the caller can put it back later.
    TUxShareSheet previous = SheetSlot();
    SheetSlot() = std::move(sheet);
    return previous;
}

void TUxShareItems::Share() const {
    if (SheetSlot())
        SheetSlot()(FItems);
    else
        ShowOurSheet(FItems);
}

} // namespace kv
