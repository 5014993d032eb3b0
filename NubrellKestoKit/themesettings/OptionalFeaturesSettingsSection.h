#pragma once

#include "themes/OptionalCustomizationChoice.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class OptionalFeatureServices;
class QComboBox;
class QLabel;
class QVBoxLayout;
class SettingsErrorLine;

// The "Preview Theme" picker over the theme catalogue, and after a failed change its error text.
// It shows copies of the services' choices and selection, taken when it is made, each time it
// comes on screen and after every change, so the picker keeps the previous theme until a change
// has finished. One change at a time: a pick made while one runs is dropped.
class OptionalFeaturesSettingsSection : public QWidget {
    Q_OBJECT

public:
    explicit OptionalFeaturesSettingsSection(std::shared_ptr<OptionalFeatureServices> services,
                                             QWidget *parent = nullptr);
    ~OptionalFeaturesSettingsSection() override;

    bool isWorking() const { return m_isWorking; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }

signals:
    // After a change has finished, successful or not.
    void changeFinished();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refreshCopies();
    void showCopies();
    void pick(int row);
    void runChange(QString id);

    std::shared_ptr<OptionalFeatureServices> m_services;
    QList<OptionalCustomizationChoice> m_choices;
    std::optional<QString> m_selectedCustomizationID;
    bool m_isWorking = false;
    std::optional<QString> m_errorMessage;

    QVBoxLayout *m_layout = nullptr;
    QWidget *m_pickerRow = nullptr;
    QLabel *m_label = nullptr;
    QComboBox *m_picker = nullptr;
    QWidget *m_errorGap = nullptr;
    SettingsErrorLine *m_errorLine = nullptr;
};
