/*
 * Runs the theme picker as a cycle: a pick starts an asynchronous change in the services, and its
 * end copies their state back into the widgets. The widgets are filled in one place, from the
 * copied choices and selection, the working flag and the error text, so whoever changes one of
 * these has to show the copies again. The working flag spans the whole change, from the pick until
 * the coroutine has ended, and disables the picker meanwhile.
 */
#include "themesettings/OptionalFeaturesSettingsSection.h"

#include "bootstrap/OptionalFeatureServices.h"
#include "foundation/CorvaneError.h"
#include "themesettings/SettingsErrorLine.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// A text without a translation comes back unchanged, so error descriptions can pass through here
// too.
QString kesto(const QString &text) { return QCoreApplication::translate("Kesto", text.toUtf8().constData()); }

} // namespace

OptionalFeaturesSettingsSection::OptionalFeaturesSettingsSection(std::shared_ptr<OptionalFeatureServices> services,
                                                                 QWidget *parent)
    : QWidget(parent), m_services(std::move(services)) {
    setObjectName(QStringLiteral("optionalFeaturesSettingsSection"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_pickerRow = new QWidget(this);
    auto *row = new QHBoxLayout(m_pickerRow);
    row->setContentsMargins(0, 20, 0, 0);
    m_label = new QLabel(kesto(QStringLiteral("Preview Theme")), m_pickerRow);
    m_label->setTextFormat(Qt::PlainText);
    m_picker = new QComboBox(m_pickerRow);
    m_picker->setObjectName(QStringLiteral("previewThemePicker"));
    m_picker->setAccessibleName(m_label->text());
    m_label->setBuddy(m_picker);
    row->addWidget(m_label);
    row->addWidget(m_picker);
    row->addStretch(1);
    m_layout->addWidget(m_pickerRow);

    m_errorGap = new QWidget(this);
    m_errorGap->setFixedHeight(12);
    m_errorLine = new SettingsErrorLine(this);
    m_errorLine->setObjectName(QStringLiteral("previewThemeError"));
    m_layout->addWidget(m_errorGap);
    m_layout->addWidget(m_errorLine);

    // Only a user's pick changes the theme; refreshing the rows never does.
    connect(m_picker, &QComboBox::activated, this, &OptionalFeaturesSettingsSection::pick);
    refreshCopies();
}

OptionalFeaturesSettingsSection::~OptionalFeaturesSettingsSection() = default;

void OptionalFeaturesSettingsSection::refreshCopies() {
    m_choices = m_services->customizationChoices();
    m_selectedCustomizationID = m_services->selectedCustomizationID();
    showCopies();
}

void OptionalFeaturesSettingsSection::showCopies() {
    // Clearing and refilling move the current index; listeners to the picker hear nothing of it.
    const QSignalBlocker blocker(m_picker);
    m_pickerRow->setVisible(!m_choices.isEmpty());
    m_picker->clear();
    for (const auto &choice : std::as_const(m_choices))
        m_picker->addItem(kesto(choice.displayName()), choice.id());
    // The selection, else the first choice.
    const int selected = m_selectedCustomizationID ? m_picker->findData(*m_selectedCustomizationID) : -1;
    // findData gives -1 for an unknown id. A selection in the third row gives max(2, 0) = 2, while
    // a missing or unknown one gives max(-1, 0) = 0.
    m_picker->setCurrentIndex(m_choices.isEmpty() ? -1 : std::max(selected, 0));
    m_picker->setEnabled(!m_isWorking);
    m_errorGap->setVisible(m_errorMessage.has_value());
    m_errorLine->setVisible(m_errorMessage.has_value());
    m_errorLine->setText(m_errorMessage.value_or(QString()));
}

void OptionalFeaturesSettingsSection::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Each time it comes on screen, once the event loop turns; the error line stays as it is.
    QMetaObject::invokeMethod(this, &OptionalFeaturesSettingsSection::refreshCopies, Qt::QueuedConnection);
}

void OptionalFeaturesSettingsSection::pick(int row) {
    // The id has to be read first, because showing the copies clears the picker's items and fills
    // them again.
    const QString id = m_picker->itemData(row).toString();
    showCopies(); // the previous theme stays shown until the change has finished
    runChange(id);
}

void OptionalFeaturesSettingsSection::runChange(QString id) {
    if (m_isWorking)
        return; // dropped without a message
    // Set before the work is queued, so a second pick that arrives before the event loop turns is
    // dropped as well.
    m_isWorking = true;
    m_errorMessage.reset();
    showCopies();
    // The change can outlive this widget: the guarded pointer turns null when the section is
    // destroyed, while the shared pointer keeps the services alive.
    const QPointer<OptionalFeaturesSettingsSection> self(this);
    const std::shared_ptr<OptionalFeatureServices> services = m_services;
    // Started on the main thread once the event loop turns; the caller does not wait.
    QMetaObject::invokeMethod(
        this,
        [self, services, id] {
            // The coroutine takes parameters and captures nothing: parameters are copied into its
            // frame, whereas captures would live in the lambda object, which is gone when the
            // outer call returns at the first suspension.
            auto change = [](QPointer<OptionalFeaturesSettingsSection> self, std::shared_ptr<OptionalFeatureServices> services,
                             QString id) -> QCoro::Task<void> {
                std::optional<QString> failure;
                try {
                    auto selecting = services->selectCustomization(id);
                    co_await std::move(selecting);
                } catch (const std::exception &error) {
                    failure = CorvaneError::descriptionOf(error);
                }
                // The section may have been destroyed during the wait; the change itself has still
                // run, but there is nothing left to update or to signal.
                if (!self)
                    co_return;
                if (failure)
                    self->m_errorMessage = kesto(*failure);
                // Cleared before the refresh, which enables the picker from this flag. The signal
                // comes last, so its receivers see the final state.
                self->m_isWorking = false;
                self->refreshCopies();
                emit self->changeFinished();
            };
            auto running = change(self, services, id);
            Q_UNUSED(running);
        },
        Qt::QueuedConnection);
}
