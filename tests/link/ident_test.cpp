// Identification: product data, protocol array or product table, derived settings.
#include "link/ident.h"
#include "link_fixture.h"
#include "platform/comm.h"

#include <filesystem>
#include <fstream>
#include <iterator>

using test::LinkTest;
using test::rec::frame;
using test::rec::to_hex;

namespace {

struct Cell {
    int c, r, v;
};

void expect_table(const std::vector<Cell>& cells)
{
    rlink::GarProt want;
    for (const auto& x : cells) want(x.c, x.r) = int16_t(x.v);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 6; ++c) EXPECT_EQ(rlink::gar_prot(c, r), want(c, r)) << "column " << c << " row " << r;
}

void apply(const std::vector<std::string>& entries)
{
    rlink::gar_prot.clear();
    int col = 0, row = 0;
    for (const auto& e : entries) rlink::gar_prot_apply(e[0], std::stoi(e.substr(1)), col, row);
}

}   // namespace

TEST_F(LinkTest, ProtocolArrayFillsTheTableAndDerivesTheSettings)
{
    int writes = 0;
    rlink::hooks.settings_write = [&] { ++writes; };
    sim->set_product(77, 361, "GPS 12 Software Version 3.61");
    sim->set_protocols(
        {"P000", "L001", "A010", "A100", "D103", "A200", "D200", "D103", "A300", "D300", "A400", "D400"});
    EXPECT_EQ(rlink::gar_product(true), "GPS 12 Software Version 3.61");
    // the protocol array is acknowledged as every packet (the receiver waits for its ACK)
    ASSERT_TRUE(sim->wait_frames(3));
    EXPECT_EQ(host_frames(),
              (std::vector<std::string>{"10 FE 00 02 10 03", "10 06 02 FF 00 F9 10 03", "10 06 02 FD 00 FB 10 03"}));
    expect_table({{0, 0, 1},
                  {0, 1, -1},
                  {0, 2, 77},
                  {0, 3, 361},
                  {1, 0, 10},
                  {2, 0, 100},
                  {2, 1, 103},
                  {3, 0, 200},
                  {3, 1, 200},
                  {3, 2, 103},
                  {4, 0, 300},
                  {4, 1, 300},
                  {5, 0, 400},
                  {5, 1, 400}});
    EXPECT_TRUE(rlink::gar_prox);
    EXPECT_FALSE(rlink::gar_alt);
    EXPECT_EQ(rlink::gar_symb, 1);
    EXPECT_EQ(writes, 1);
    // the same receiver again: nothing changed, nothing written
    rlink::gar_product(false);
    EXPECT_EQ(writes, 1);
}

TEST(GarProt, EntriesWithoutColumnAndSurplusDataTypesAreLeftOut)
{
    apply({"L001", "A010", "A100", "D108", "A500", "D500", "A600", "D600"});
    expect_table({{0, 0, 1}, {1, 0, 10}, {2, 0, 100}, {2, 1, 108}});
    apply({"A301", "D310", "D301", "D302", "D303", "P000"});
    expect_table({{4, 0, 301}, {4, 1, 310}, {4, 2, 301}, {4, 3, 302}});
    apply({"D100", "L002", "A011"});   // data types before the first A entry go to column 1
    expect_table({{0, 0, 2}, {1, 0, 11}, {1, 1, 100}});
}

TEST(GarProt, DerivedSettingsFollowTheDataTypes)
{
    struct Case {
        int wpt, prx;
        bool prox, alt;
        int symb;
    } cases[] = {
        {100, 0, false, false, 0}, {101, 0, true, false, 2}, {103, 0, false, false, 1}, {103, 403, true, false, 1},
        {105, 0, false, false, 2}, {107, 0, true, false, 1}, {108, 0, true, true, 2},   {150, 450, true, true, 0},
        {151, 0, true, true, 0},   {154, 0, true, true, 2},  {155, 0, true, true, 2},   {100, 400, true, false, 0},
    };
    for (const auto& c : cases) {
        rlink::gar_prot.clear();
        rlink::gar_prot(2, 1) = int16_t(c.wpt);
        rlink::gar_prot(5, 1) = int16_t(c.prx);
        rlink::gar_derive_settings();
        EXPECT_EQ(rlink::gar_prox, c.prox) << c.wpt << "/" << c.prx;
        EXPECT_EQ(rlink::gar_alt, c.alt) << c.wpt;
        EXPECT_EQ(rlink::gar_symb, c.symb) << c.wpt;
    }
    rlink::gar_prot.clear();
    rlink::seams_reset();
}

TEST(GarminIni, VersionLimitsAndTheFirstMatchingLine)
{
    const std::string table =
        "; comment lines and lines with a bad number are passed over\r\n"
        "x7 L001 A010\r\n"
        "7 <abc L001 A010\r\n"
        "7 <2.5 L001 A010 A100 D101\r\n"
        "7 L002 A011 A100 D102\r\n"
        "7 L001 A010 A100 D103\r\n"
        "8 L001 A010 A100 D104\r\n"
        "\r\n"
        "9 L001 A010 A100 D105\r\n";
    struct Case {
        int id, version;
        bool found;
        int wpt;
    } cases[] = {
        {7, 249, true, 101}, {7, 250, true, 102}, {7, 31999, true, 102}, {8, 32000, false, 0},
        {8, 0, true, 104},   {9, 100, false, 0},  {6, 100, false, 0},
    };
    for (const auto& c : cases) {
        rlink::gar_prot.clear();
        EXPECT_EQ(rlink::garmin_ini_apply(table, c.id, c.version), c.found) << c.id << " " << c.version;
        EXPECT_EQ(rlink::gar_prot(2, 1), c.wpt) << c.id << " " << c.version;
    }
    rlink::gar_prot.clear();
}

TEST_F(LinkTest, WithoutProtocolArrayTheProductTableRowIsUsed)
{
    sim->set_protocol_array(false);
    // the shipped table has four rows for product 77, split by software version (each case waits
    // the second in which the array does not come)
    struct Case {
        int version;
        int wpt, prx_proto, prx;
    } cases[] = {{350, 103, 0, 0}, {361, 103, 400, 403}};
    for (const auto& c : cases) {
        sim->set_product(77, c.version, "GPS 12");
        EXPECT_EQ(rlink::gar_product(true), "GPS 12");
        EXPECT_EQ(rlink::gar_prot(0, 1), 0);
        EXPECT_EQ(rlink::gar_prot(0, 2), 77);
        EXPECT_EQ(rlink::gar_prot(0, 3), c.version);
        EXPECT_EQ(rlink::gar_prot(0, 0), 1);
        EXPECT_EQ(rlink::gar_prot(1, 0), 10);
        EXPECT_EQ(rlink::gar_prot(2, 1), c.wpt) << c.version;
        EXPECT_EQ(rlink::gar_prot(5, 0), c.prx_proto) << c.version;
        EXPECT_EQ(rlink::gar_prot(5, 1), c.prx) << c.version;
    }
}

// A unit whose ACK of the product data came garbled sends the product data again: that copy is
// acknowledged once more and the array that follows fills the table (the product table, which
// lists this product with other types, is not used).
TEST_F(LinkTest, ARepeatedProductDataIsAcknowledgedAndTheArrayAwaited)
{
    sim->set_silent(true);
    rlink::garmin().CommPort(3);
    rlink::garmin().PortOpen(true);
    const std::string pd = frame(255, test::rec::product(77, 361, "GPS 12"));
    sim->send_raw(pd + pd + frame(253, test::rec::protocol_array({"P000", "L001", "A010", "A100", "D108"})));
    EXPECT_EQ(rlink::gar_product(true), "GPS 12");
    EXPECT_EQ(rlink::gar_prot(0, 1), -1);   // from the array
    EXPECT_EQ(rlink::gar_prot(2, 1), 108);
    // the request, the product data acknowledged twice, the array acknowledged
    ASSERT_TRUE(sim->wait_frames(4));
    EXPECT_EQ(host_frames(), (std::vector<std::string>{"10 FE 00 02 10 03", "10 06 02 FF 00 F9 10 03",
                                                       "10 06 02 FF 00 F9 10 03", "10 06 02 FD 00 FB 10 03"}));
}

// Only a unit that sends nothing after the ACK of its product data has no array.
TEST_F(LinkTest, WithoutAnArrayAfterTheProductDataTheProductTableIsUsed)
{
    sim->set_silent(true);
    rlink::garmin().CommPort(3);
    rlink::garmin().PortOpen(true);
    sim->send_raw(frame(255, test::rec::product(77, 361, "GPS 12")));
    EXPECT_EQ(rlink::gar_product(true), "GPS 12");
    EXPECT_EQ(rlink::gar_prot(0, 1), 0);   // from the product table
    EXPECT_EQ(rlink::gar_prot(2, 1), 103);
}

// A unit the product table does not list, whose protocol array is lost on the line (sent once,
// never again, as in a silence longer than the wait) or that sends none: the identification ends
// without a table and says that the unit answered and its protocol list did not arrive (text
// 9112), with retries agreed or not; never that the unit reports no usable protocol (1550).
TEST_F(LinkTest, AnArrayLostFromAUnitTheTableDoesNotListIsToldAsLost)
{
    for (const bool sends : {true, false}) {
        for (const bool agreed : {true, false}) {
            SCOPED_TRACE(std::string(sends ? "array lost" : "no array") + (agreed ? ", retries agreed" : ""));
            sim.reset();
            sim = test::link_with_sim(clock);
            sim->set_product(9999, 100, "GPS NEW");
            sim->set_protocol_array(sends);
            sim->fault(test::ReceiverSim::Fault::Drop, 253, 1);
            sim->set_resend_tries(0);
            rlink::gar_retry = agreed;
            test::Scripted ui;   // no box (1550 would come in one)
            EXPECT_EQ(rlink::gar_product(true), std::nullopt);
            EXPECT_EQ(rlink::gar_product_failure(), core::lang_text(9112, "GPS NEW"));
            expect_table({});
        }
    }
}

// Missing, or there but unreadable (here a folder of that name): the message names the file and
// the folder; the job ends, the program with whatever it holds stays.
TEST_F(LinkTest, MissingProductTableEndsTheJobNotTheProgram)
{
    for (const bool unreadable : {false, true}) {
        SCOPED_TRACE(unreadable);
        std::filesystem::remove_all(dir.file("Garmin.ini"));
        if (unreadable) std::filesystem::create_directory(dir.file("Garmin.ini"));
        sim->set_protocol_array(false);
        test::Scripted ui;
        ui.box(core::lang_text(unreadable ? 8840 : 1010, "Garmin.ini", dir.path().string()), platform::vbOK, true);
        std::optional<std::string> desc;
        EXPECT_NO_THROW(desc = rlink::gar_product(false));
        EXPECT_EQ(desc, std::nullopt);
        EXPECT_EQ(ui.styles.at(0), platform::vbCritical);
        expect_table({});
    }
}

TEST_F(LinkTest, UnusableProtocolsAreReportedAndDeriveNothing)
{
    int writes = 0;
    rlink::hooks.settings_write = [&] { ++writes; };
    sim->set_protocols({"P000", "L003", "A010", "A100", "D108"});
    test::Scripted ui;
    ui.box_text(1550);
    EXPECT_EQ(rlink::gar_product(true), "GPS SIM Software Version 3.61");
    EXPECT_NE(ui.shown.at(0).find("ID 77"), std::string::npos);
    EXPECT_EQ(rlink::gar_prot(2, 1), 108);   // the table stays as filled
    EXPECT_FALSE(rlink::gar_alt);
    EXPECT_EQ(writes, 0);
}

TEST_F(LinkTest, DescriptionIsShortenedOnlyWhenAsked)
{
    struct Case {
        const char* desc;
        const char* shortened;
    } cases[] = {
        {"GPS 12XL Software Version 4.53", "GPS 12XL "}, {"eTrex Vers 2.10", "eTrex "}, {"GPS 38  2.10", "GPS 38"},
        {"Software 1.0 GPS", "Software 1.0 GPS"},        {"GPSMAP 60", "GPSMAP 60"},
    };
    for (const auto& c : cases) {
        sim->set_product(77, 361, c.desc);
        EXPECT_EQ(rlink::gar_product(true), c.desc);
        EXPECT_EQ(rlink::gar_product(false), c.shortened);
    }
}

// The unit's name is its description up to the NUL, control bytes read as blanks and no blanks at
// either end; a unit that names itself with nothing is still a unit (an empty name, not "no
// receiver"), and the frame's closing bytes never become its name.
TEST_F(LinkTest, UnitNameIsTheDescriptionUpToItsNulWithoutControlBytesOrOuterBlanks)
{
    struct Case {
        std::string desc;
        const char* full;
    } cases[] = {
        {"", ""},
        {"   ", ""},
        {"  eTrex Legend", "eTrex Legend"},
        {std::string(120, ' ') + "X", "X"},
        {"GPS  12", "GPS  12"},
        {"\tGPS\r\n12\x1f", "GPS  12"},
        {std::string("GPS 12\0Extra", 12), "GPS 12"},
        {std::string("\0GPS 12", 7), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("[" + c.desc + "]");
        sim->set_product(77, 361, c.desc);
        EXPECT_EQ(rlink::gar_product(true), std::optional<std::string>(c.full));
        EXPECT_EQ(rlink::unit_name(c.desc), c.full);
    }
}

TEST_F(LinkTest, ShortOrMissingProductDataMeansNoReceiver)
{
    sim->set_silent(true);
    rlink::garmin().CommPort(3);
    rlink::garmin().PortOpen(true);
    rlink::gar_prot(0, 0) = 1;
    sim->send_raw(frame(255, test::rec::u16(77) + test::rec::u16(361)));   // 10 bytes
    EXPECT_EQ(rlink::gar_product(true), std::nullopt);
    expect_table({});
    EXPECT_EQ(rlink::gar_product(true), std::nullopt);   // no answer at all
    rlink::gar_port = 0;
    rlink::gar_prot(0, 0) = 2;
    EXPECT_EQ(rlink::gar_product(true), std::nullopt);   // no port: the table is left alone
    EXPECT_EQ(rlink::gar_prot(0, 0), 2);
}

// Rows of the shipped product table checked against the receiver maker's published product table
// (the link, command, waypoint, route header and route point, track and proximity types).
TEST(GarminIni, ShippedRowsAgreeWithThePublishedTable)
{
    std::ifstream in(std::string(ROAMKIT_DATA_DIR) + "/Garmin.ini", std::ios::binary);
    const std::string table((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(table.empty());
    struct Case {
        int id, version;
        int link, wpt, rte_hdr, rte_wpt, trk, prx;
    } cases[] = {
        {7, 100, 1, 100, 200, 100, 0, 0},      {23, 100, 1, 100, 200, 100, 300, 400},
        {24, 100, 1, 100, 200, 100, 300, 400}, {29, 399, 1, 101, 201, 101, 300, 101},
        {29, 400, 1, 102, 201, 102, 300, 102}, {36, 299, 1, 152, 200, 152, 300, 152},
        {36, 300, 1, 152, 200, 152, 300, 0},   {77, 300, 1, 100, 201, 100, 300, 400},
        {77, 301, 1, 103, 201, 103, 300, 403}, {77, 360, 1, 103, 201, 103, 300, 0},
        {77, 361, 1, 103, 201, 103, 300, 403},
    };
    for (const auto& c : cases) {
        rlink::gar_prot.clear();
        ASSERT_TRUE(rlink::garmin_ini_apply(table, c.id, c.version)) << c.id << " " << c.version;
        EXPECT_EQ(rlink::gar_prot(0, 0), c.link) << c.id << " " << c.version;
        EXPECT_EQ(rlink::gar_prot(2, 1), c.wpt) << c.id << " " << c.version;
        EXPECT_EQ(rlink::gar_prot(3, 1), c.rte_hdr) << c.id << " " << c.version;
        EXPECT_EQ(rlink::gar_prot(3, 2), c.rte_wpt) << c.id << " " << c.version;
        EXPECT_EQ(rlink::gar_prot(4, 1), c.trk) << c.id << " " << c.version;
        EXPECT_EQ(rlink::gar_prot(5, 1), c.prx) << c.id << " " << c.version;
    }
    rlink::gar_prot.clear();
}
