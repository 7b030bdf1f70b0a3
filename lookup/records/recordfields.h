/*
 * Keeps the element names of the search and report records in one place, so that the interfaces
 * and their implementations cannot drift apart. A list takes a macro and applies it to its names;
 * the four macros at the end turn a name into an accessor's declaration or its body. A new name
 * therefore gains its reader and writer in the classes that use the list, with no further edit.
 * The backslashes join a list into one line before comments are removed, so a "//" inside it would
 * swallow the names that follow.
 */
#pragma once

// The element lists of the registry's result records, in the service's order. Each
// list applies X to every element name; the record interfaces declare one read and
// one write accessor per element from them (all reads first, then all writes).

#define FZ_GUS_SEARCH_FIELDS(X)                                                                                        \
    X(Regon) X(Nazwa) X(Wojewodztwo) X(Powiat) X(Gmina) X(Miejscowosc) X(KodPocztowy) X(Ulica) X(Typ) X(SilosID)

// The 35 elements every activity report of a natural person holds.
#define FZ_GUS_REPORT_COMMON_FIELDS(X)                                                                                 \
    X(fiz_regon9)                                                                                                      \
    X(fiz_nazwa) X(fiz_nazwaSkrocona) X(fiz_adSiedzKraj_Symbol) X(fiz_adSiedzWojewodztwo_Symbol)                       \
        X(fiz_adSiedzPowiat_Symbol) X(fiz_adSiedzGmina_Symbol) X(fiz_adSiedzKodPocztowy)                               \
            X(fiz_adSiedzMiejscowoscPoczty_Symbol) X(fiz_adSiedzMiejscowosc_Symbol) X(fiz_adSiedzUlica_Symbol)         \
                X(fiz_adSiedzNumerNieruchomosci) X(fiz_adSiedzNumerLokalu) X(fiz_adSiedzNietypoweMiejsceLokalizacji)   \
                    X(fiz_adSiedzKraj_Nazwa) X(fiz_adSiedzWojewodztwo_Nazwa) X(fiz_adSiedzPowiat_Nazwa)                \
                        X(fiz_adSiedzGmina_Nazwa) X(fiz_adSiedzMiejscowoscPoczty_Nazwa)                                \
                            X(fiz_adSiedzMiejscowosc_Nazwa) X(fiz_adSiedzUlica_Nazwa) X(fiz_numerTelefonu)             \
                                X(fiz_numerWewnetrznyTelefonu) X(fiz_numerFaksu) X(fiz_adresEmail)                     \
                                    X(fiz_adresStronyinternetowej) X(fiz_adresEmail2) X(fiz_dataPowstania)             \
                                        X(fiz_dataRozpoczeciaDzialalnosci) X(fiz_dataWpisuDoREGONDzialalnosci)         \
                                            X(fiz_dataZawieszeniaDzialalnosci) X(fiz_dataWznowieniaDzialalnosci)       \
                                                X(fiz_dataZaistnieniaZmianyDzialalnosci)                               \
                                                    X(fiz_dataZakonczeniaDzialalnosci)                                 \
                                                        X(fiz_dataSkresleniazRegonDzialalnosci)

// The names are passed on as spelled here, letter case included: fizC_adresStronyInternetowej has
// a capital "I" where the common list has fiz_adresStronyinternetowej. Making the two alike would
// change the element that is looked up.
#define FZ_GUS_REPORT_CEIDG_FIELDS(X)                                                                                  \
    X(fizC_dataWpisuDoRejestruEwidencji)                                                                               \
    X(fizC_numerwRejestrzeEwidencji) X(fizC_OrganRejestrowy_Symbol) X(fizC_OrganRejestrowy_Nazwa)                      \
        X(fizC_RodzajRejestru_Symbol) X(fizC_RodzajRejestru_Nazwa) X(fizC_numerTelefonu)                               \
            X(fizC_numerWewnetrznyTelefonu) X(fizC_numerFaksu) X(fizC_adresEmail) X(fizC_adresStronyInternetowej)

// Matches the first six names of the CEIDG list but for the prefix, fizP_ instead of fizC_; the
// contact elements have no counterpart here.
#define FZ_GUS_REPORT_POZOSTALA_FIELDS(X)                                                                              \
    X(fizP_dataWpisuDoRejestruEwidencji)                                                                               \
    X(fizP_numerwRejestrzeEwidencji) X(fizP_OrganRejestrowy_Symbol) X(fizP_OrganRejestrowy_Nazwa)                      \
        X(fizP_RodzajRejestru_Symbol) X(fizP_RodzajRejestru_Nazwa)

// The semicolon belongs to the macro because the lists put nothing between two names. Declaration
// order follows list order, so moving a name also reorders the virtual functions of the interfaces
// built from it.
#define FZ_GUS_DECLARE_GET(name) virtual QString Get_##name() = 0;
#define FZ_GUS_DECLARE_SET(name) virtual void Set_##name(const QString& Value) = 0;
// "##" builds the method name and "#" the element text from the same word: Regon gives
// Get_Regon(), which returns ChildText("Regon"). The class using it must supply ChildText, and an
// interface must declare the method, or override does not compile.
#define FZ_GUS_IMPLEMENT_GET(name)                                                                                     \
    QString Get_##name() override                                                                                      \
    {                                                                                                                  \
        return this->ChildText(#name);                                                                                 \
    }
// The counterpart of the reader: Regon gives Set_Regon(Value), which calls SetChildText("Regon",
// Value), so both use the same element name.
#define FZ_GUS_IMPLEMENT_SET(name)                                                                                     \
    void Set_##name(const QString& Value) override                                                                     \
    {                                                                                                                  \
        this->SetChildText(#name, Value);                                                                              \
    }
