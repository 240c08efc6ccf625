/*
 * Reads a dialog layout written as JSON and turns it into Qt widgets. Load sets up the layout
 * resources, opens the file for an id and hands its bytes to Parse. Parse fills the template's
 * size, font, caption, window flags and control list. Build then makes one widget per control,
 * placed by converting dialog units to pixels, and names it by its id so GetDlgItem can find it
 * among the dialog's direct children.
 */
#include "ui/window/DialogTemplate.h"

#include "resources/Layouts.h"
#include "ui/StaticEx.h"
#include "ui/window/DialogUnits.h"

#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace {

// Needs exactly four numbers (x, y, width, height); any other shape gives an empty rect, which
// Parse rejects.
QRect RectFrom(const QJsonValue& value) {
    const QJsonArray a = value.toArray();
    if (a.size() != 4) {
        return {};
    }
    return {a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt()};
}

// The error pointer may be null when the caller does not need the reason.
void Fail(QString* error, const QString& text) {
    if (error) {
        *error = text;
    }
}

} // namespace

bool CDialogTemplate::Load(UINT id, QString* error) {
    InitLayoutResources();
    QFile file(DialogLayoutPath(id));
    if (!file.open(QIODevice::ReadOnly)) {
        Fail(error, QStringLiteral("no layout for dialog %1").arg(id));
        return false;
    }
    return Parse(file.readAll(), error);
}

bool CDialogTemplate::Parse(const QByteArray& json, QString* error) {
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    // Bytes that do not parse, or parse to something other than an object, fail with the parser's
    // message.
    if (!doc.isObject()) {
        Fail(error, parseError.errorString());
        return false;
    }
    const QJsonObject root = doc.object();
    const QJsonArray size = root.value(QStringLiteral("size")).toArray();
    // Both sides must be positive; a missing or short size array fails before any field is
    // changed.
    if (size.size() != 2 || size[0].toInt() <= 0 || size[1].toInt() <= 0) {
        Fail(error, QStringLiteral("the layout has no size"));
        return false;
    }
    m_id = static_cast<UINT>(root.value(QStringLiteral("id")).toInt());
    m_size = QSize(size[0].toInt(), size[1].toInt());
    const QJsonObject font = root.value(QStringLiteral("font")).toObject();
    // A missing face or size keeps the current value: the defaults on a fresh template, or
    // whatever an earlier Parse left.
    m_fontFace = font.value(QStringLiteral("face")).toString(m_fontFace);
    m_fontPoints = font.value(QStringLiteral("points")).toInt(m_fontPoints);
    m_caption = root.value(QStringLiteral("caption")).toString();
    // When absent, the title bar defaults to shown and the window to not topmost.
    m_titleBar = root.value(QStringLiteral("titleBar")).toBool(true);
    m_topmost = root.value(QStringLiteral("topmost")).toBool(false);
    // If a later control fails, the fields set above and the controls pushed so far stay in the
    // template.
    m_controls.clear();
    for (const QJsonValue& v : root.value(QStringLiteral("controls")).toArray()) {
        const QJsonObject o = v.toObject();
        DialogControl c;
        c.id = o.value(QStringLiteral("id")).toInt();
        c.className = o.value(QStringLiteral("class")).toString();
        c.text = o.value(QStringLiteral("text")).toString();
        c.rect = RectFrom(o.value(QStringLiteral("rect")));
        for (const QJsonValue& s : o.value(QStringLiteral("style")).toArray()) {
            c.style << s.toString();
        }
        // A zero width or height stops the parse; for example [10, 10, 0, 14] fails.
        if (c.rect.isEmpty()) {
            Fail(error, QStringLiteral("control %1 has no place").arg(c.id));
            return false;
        }
        m_controls.push_back(c);
    }
    return true;
}

QSize CDialogTemplate::SizePixels() const {
    return {DluX(m_size.width()), DluY(m_size.height())};
}

void CDialogTemplate::Build(QWidget* dialog) const {
    QFont font(m_fontFace);
    // 9 points at 96 dpi is 12 pixels; pixel sizes keep the layout independent of the screen's dpi.
    font.setPixelSize((m_fontPoints * 96 + 36) / 72);
    dialog->setFont(font);
    dialog->setFixedSize(SizePixels());
    for (const DialogControl& c : m_controls) {
        QWidget* w = nullptr;
        // Class names must match exactly; any other class, STATIC included, becomes a CStaticEx
        // label.
        if (c.className == QLatin1String("BUTTON")) {
            auto* button = new QPushButton(c.text, dialog);
            button->setDefault(c.style.contains(QLatin1String("BS_DEFPUSHBUTTON")));
            w = button;
        } else if (c.className == QLatin1String("EDIT")) {
            auto* edit = new QLineEdit(c.text, dialog);
            edit->setFrame(c.style.contains(QLatin1String("WS_BORDER")));
            w = edit;
        } else if (c.className == QLatin1String("COMBOBOX")) {
            w = new QComboBox(dialog); // a drop-down list: the user picks, never types
        } else if (c.className == QLatin1String("PROGRESS")) {
            auto* bar = new QProgressBar(dialog);
            bar->setTextVisible(false);
            bar->setRange(0, 100);
            w = bar;
        } else {
            auto* label = new CStaticEx(dialog);
            label->setText(c.text);
            // Wrapping is off only for a centred label that lacks SS_MULTILINE.
            label->setWordWrap(!c.style.contains(QLatin1String("SS_CENTER")) ||
                               c.style.contains(QLatin1String("SS_MULTILINE")));
            Qt::Alignment align =
                c.style.contains(QLatin1String("SS_CENTERIMAGE")) ? Qt::AlignVCenter : Qt::AlignTop;
            // SS_CENTER wins when both SS_CENTER and SS_RIGHT are given.
            if (c.style.contains(QLatin1String("SS_CENTER"))) {
                align |= Qt::AlignHCenter;
            } else if (c.style.contains(QLatin1String("SS_RIGHT"))) {
                align |= Qt::AlignRight;
            } else {
                align |= Qt::AlignLeft;
            }
            label->setAlignment(align);
            w = label;
        }
        // The name is the id in decimal; with duplicate ids, which child GetDlgItem returns is not
        // specified.
        w->setObjectName(QString::number(c.id));
        w->setGeometry(DluRect(c.rect.x(), c.rect.y(), c.rect.width(), c.rect.height()));
    }
}

QWidget* GetDlgItem(const QWidget* dialog, int id) {
    // Only direct children are searched, so a widget nested inside another child is not found; a
    // null dialog gives null.
    return dialog ? dialog->findChild<QWidget*>(QString::number(id), Qt::FindDirectChildrenOnly) : nullptr;
}
