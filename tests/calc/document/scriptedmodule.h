#pragma once

// A module adapter whose calculation is a function of the test: the engine document's
// runs call it as they would call a compiled module (start, field by field, format,
// stop) and it answers from its members. Everything else answers empty.

#include "interfaces/formmoduleadapter.h"
#include "tests/support/null_moduleadapter.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace testsupport {

class TScriptedModule : public TNullModuleAdapter
{
public:
    // The calculation procedure: the field, the changed field and the call-back object
    // of the document; answers false with the number to calculate first in First.
    std::function<bool(uint16_t Nr, uint16_t Changed, interfaces::IPolaFormulEx* Fields, uint16_t& First)> calculate;
    std::function<void(uint16_t Nr, interfaces::IPolaFormulEx* Fields)> format;
    std::function<void()> onStart, onStop;
    std::vector<uint16_t> queue;
    // The tab queue, and how often it was asked for.
    std::vector<uint16_t> tabs;
    int tabsAsked = 0;
    bool subfieldsChanged = false;
    bool commandLock = false;
    // "start", "stop", "calc N", "test N", "format N" in call order (when logging).
    bool logging = true;
    QStringList log;
    // Whether the call-back object was in test mode at the last call.
    std::function<bool(interfaces::IPolaFormulEx*)> isTesting;

    bool ObliczPole(interfaces::IPolaFormulEx* Fields, uint16_t Nr, uint16_t Changed, uint16_t& First) override
    {
        First = 0;
        if (logging)
            log << QStringLiteral("%1 %2").arg(isTesting && isTesting(Fields) ? u"test" : u"calc").arg(Nr);
        return calculate ? calculate(Nr, Changed, Fields, First) : true;
    }
    void FormatujPole(interfaces::IPolaFormulEx* Fields, uint16_t Nr, uint16_t) override
    {
        if (logging)
            log << QStringLiteral("format %1").arg(Nr);
        if (format)
            format(Nr, Fields);
    }
    void StartObliczenia(interfaces::IPolaFormulEx*) override
    {
        if (logging)
            log << QStringLiteral("start");
        if (onStart)
            onStart();
    }
    void StopObliczenia(interfaces::IPolaFormulEx*) override
    {
        if (logging)
            log << QStringLiteral("stop");
        if (onStop)
            onStop();
    }
    QString GetFieldCalcQueue(interfaces::IPolaFormulEx*) override
    {
        QString text;
        for (const uint16_t nr : queue)
            text += QString::number(nr) + QStringLiteral("\r\n");
        return text;
    }
    QString GetFieldTabsQueue(interfaces::IPolaFormulEx*) override
    {
        ++tabsAsked;
        QString text;
        for (const uint16_t nr : tabs)
            text += QString::number(nr) + QStringLiteral("\r\n");
        return text;
    }
    bool CzyZmianaPodpol(interfaces::IPolaFormulEx*) override { return subfieldsChanged; }
    void SetTrwaBlokadaRozkazow(bool Value) override { commandLock = Value; }
    bool TrwaBlokadaRozkazow() override { return commandLock; }

    int32_t ModuleVersion() override { return 1; }
    bool GetActive() override { return true; }
    QString GetFormatDaty() override { return QStringLiteral("dd.MM.yyyy"); }
    QString GetFormulSymbol() override { return QStringLiteral("TEST-1"); }
    int32_t GetFormulVersion() override { return 1; }
    QString GetLibFileName() override { return QStringLiteral("/moduly/TEST1.Q3M"); }
    interfaces::TMode GetMode() override { return interfaces::f3m_VKD5; }
    QChar GetSeparatorDaty() override { return u'.'; }
    QChar GetSeparatorDec() override { return u','; }
    QChar GetSeparatorTh() override { return u' '; }
};

} // namespace testsupport
