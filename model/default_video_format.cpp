// The machine's default video format, needed here by the replay record's
// default. Weak, so that the video formats table's own definition takes its
// place when both are linked.
#include <QLocale>
#include <algorithm>
#include <iterator>
#include <string>

namespace kvn {

[[gnu::weak]] const std::string& defaultVideoFormat()
{
    static const std::string format = [] {
        static constexpr QLocale::Territory ntsc[] = {
            QLocale::UnitedStates, QLocale::Canada, QLocale::Mexico, QLocale::Japan, QLocale::SouthKorea,
            QLocale::Taiwan, QLocale::Philippines, QLocale::Brazil, QLocale::Colombia, QLocale::Peru,
            QLocale::Ecuador, QLocale::Venezuela, QLocale::Bolivia, QLocale::Chile, QLocale::Suriname,
            QLocale::Guatemala, QLocale::Honduras, QLocale::ElSalvador, QLocale::Nicaragua, QLocale::CostaRica,
            QLocale::Panama, QLocale::Belize, QLocale::Cuba, QLocale::DominicanRepublic, QLocale::Haiti,
            QLocale::PuertoRico, QLocale::Bahamas, QLocale::Bermuda, QLocale::Barbados,
            QLocale::TrinidadAndTobago, QLocale::SaintKittsAndNevis, QLocale::Aruba, QLocale::Curacao,
            QLocale::UnitedStatesVirginIslands, QLocale::Guam, QLocale::AmericanSamoa,
            QLocale::NorthernMarianaIslands, QLocale::Micronesia, QLocale::MarshallIslands, QLocale::Palau};
        const QLocale::Territory here = QLocale::system().territory();
        return std::find(std::begin(ntsc), std::end(ntsc), here) != std::end(ntsc) ? "NTSC 29.97p" : "PAL 50p";
    }();
    return format;
}

}  // namespace kvn
