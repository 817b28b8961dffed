#include "controls/AccessibleText.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QSet>

namespace velmira {

namespace {

// A message as a screen reader meets it: a read-only text, its whole message, with no caret
// and no selection.
class SpokenTextAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    SpokenTextAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override {
        return kind == QAccessible::Name ? message() : QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        return state;
    }

    QString text(int start, int end) const override { return message().mid(start, end - start); }
    int characterCount() const override { return int(message().size()); }
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        return {};
    }

private:
    // A label's message is the text it shows; any other widget's is its accessible name.
    QString message() const {
        const auto* label = qobject_cast<const QLabel*>(widget());
        return label && widget()->accessibleName().isEmpty() ? label->text() : widget()->accessibleName();
    }
};

class NamedComboBoxAccessible : public QAccessibleWidget {
public:
    explicit NamedComboBoxAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text kind) const override {
        switch (kind) {
            case QAccessible::Name:
                return widget()->accessibleName().isEmpty() ? box()->currentText()
                                                            : widget()->accessibleName();
            case QAccessible::Value:
                return box()->currentText();
            default:
                return QAccessibleWidget::text(kind);
        }
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.editable = box()->isEditable();
        return state;
    }

    // The entries to choose from, as the list that drops down shows them (the chosen one
    // selected), then the text a box the user types into holds.
    int childCount() const override { return box()->isEditable() ? 2 : 1; }
    QAccessibleInterface* child(int index) const override {
        if (index == 0) {
            return QAccessible::queryAccessibleInterface(box()->view());
        }
        if (index == 1 && box()->isEditable()) {
            return QAccessible::queryAccessibleInterface(box()->lineEdit());
        }
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child) {
            return -1;
        }
        if (child->object() == box()->view()) {
            return 0;
        }
        return box()->isEditable() && child->object() == box()->lineEdit() ? 1 : -1;
    }

    QStringList actionNames() const override {
        return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override {
        if (action == showMenuAction() || action == pressAction()) {
            box()->showPopup();
        } else {
            QAccessibleWidget::doAction(action);
        }
    }

private:
    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }
};

struct Registry {
    QHash<QString, SpokenRole> spoken;
    QSet<QString> comboBoxes;
};

Registry& registry() {
    static Registry classes;
    return classes;
}

QAccessibleInterface* makeInterface(const QString& className, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget) {
        return nullptr;
    }
    const Registry& classes = registry();
    if (const auto role = classes.spoken.constFind(className); role != classes.spoken.cend()) {
        return new SpokenTextAccessible(
            widget, *role == SpokenRole::Status ? QAccessible::StatusBar : QAccessible::AlertMessage);
    }
    if (auto* box = qobject_cast<QComboBox*>(widget); box && classes.comboBoxes.contains(className)) {
        return new NamedComboBoxAccessible(box);
    }
    return nullptr;
}

void installFactory() {
    static const bool installed = [] {
        QAccessible::installFactory(makeInterface);
        return true;
    }();
    (void)installed;
}

}  // namespace

void registerSpokenText(const char* className, SpokenRole role) {
    installFactory();
    registry().spoken.insert(QString::fromLatin1(className), role);
}

void registerNamedComboBox(const char* className) {
    installFactory();
    registry().comboBoxes.insert(QString::fromLatin1(className));
}

void announceText(QWidget* widget, const QString& before, const QString& after) {
    // The change of the text carries the words themselves, which a change of the name does not.
    QAccessibleTextUpdateEvent changed(widget, 0, before, after);
    QAccessible::updateAccessibility(&changed);
}

}  // namespace velmira
