// Replies of the business registry: the input is what the service answers to every
// call of a search, a report and a value query (through a transport that answers in
// the service's place); anything raises the lookup's errors, nothing else.
#include "fuzz_support.h"

#include "lookup/connection/gusconnection.h"
#include "lookup/web/gustransport.h"
#include "platform/runtime/exception.h"

namespace {

QByteArray reply;

class TFixedReply : public lookup::IGUSTransport
{
public:
    QByteArray Post(const QString&, const QList<lookup::TGUSHeader>&, const QByteArray&) override { return reply; }
};

template <class F>
void Call(F&& f)
{
    try {
        f();
    } catch (const platform::Exception&) { }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartCore();
    static const bool installed = [] {
        lookup::GUSTransportFactory() = [] { return std::make_unique<TFixedReply>(); };
        return true;
    }();
    (void)installed;
    reply = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
    lookup::TGUS_Connection connection(u"0a1b2c3d4e5f60718293"_qs);
    connection.SessionId = u"q1w2e3r4t5y6u7i8o9p0"_qs;
    Call([&] { (void)connection.SzukajPojedynczy(u"123456785"_qs, QString(), QString()); });
    Call([&] { (void)connection.Raport_Prawna(u"123456785"_qs); });
    Call([&] { (void)connection.GetValue(lookup::GUSValueType::StatusSesji); });
    Call([&] { (void)connection.Zaloguj(); });
    return 0;
}
