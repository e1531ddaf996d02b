// The importer tests' protected exchange set, built at test time.
#pragma once

#include "S63Support.h"
#include "SencTestSupport.h"

#include "senc/CellMap.h"

#include <s63/S63Permit.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace senctest {

namespace s63set_fs = std::filesystem;

// An S-63 base set of one cell (AA5C1AB1 of ECDIS Chart 1): the cell zipped
// and encrypted with key C1CB518E9C, its signature file from a test data
// server signed by a test administrator, SERIAL.ENC and a PERMIT.TXT for
// HW_ID 12348.
struct SS63Set {
    STempFolder folder{"qv_cellmap_s63"};
    s63test::STestDsaKey administrator, dataServer;
    std::vector<uint8_t> plain, encrypted;
    s63set_fs::path encRoot = folder.path / "ENC_ROOT";

    explicit SS63Set(const std::string& expiry = "20991231")
    {
        s63set_fs::create_directories(encRoot);
        plain = s63test::ReadBytes((kS57 / "ecdis_chart1" / "ENC_ROOT" / "AA5C1AB1.000").string());
        const uint8_t key[5] = {0xC1, 0xCB, 0x51, 0x8E, 0x9C}, other[5] = {0x42, 0x15, 0x71, 0xCC, 0x66};
        encrypted = s63test::EncryptCell(plain, L"AA5C1AB1.000", key);
        WriteCell(encrypted);
        std::ofstream(encRoot / "AAEC1AB1.000", std::ios::binary)
            << s63test::MakeSignatureFile(administrator, dataServer, encrypted);
        s63set_fs::copy_file(kS57 / "ecdis_chart1" / "ENC_ROOT" / "CATALOG.031", encRoot / "CATALOG.031");
        std::ofstream(folder.path / "SERIAL.ENC") << "AAWK19-07   20070531BASE      02.00B01X01\r\n";
        std::ofstream(folder.path / "PERMIT.TXT")
            << ":DATE 20240101 00:00\r\n:VERSION 2\r\n:ENC\r\n"
            << s63test::MakeCellPermit("AA5C1AB1", expiry, other, key, "12348") << ",0,0,AA,\r\n:ECS\r\n";
    }
    // Another cell of the set, signed by the same data server and stored
    // as it is (not encrypted).
    void AddPlainCell(const std::string& name) const
    {
        const std::vector<uint8_t> bytes =
            s63test::ReadBytes((kS57 / "ecdis_chart1" / "ENC_ROOT" / (name + ".000")).string());
        std::ofstream(encRoot / (name + ".000"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        std::string signatureName = name + ".000";
        signatureName[2] = 'E';
        std::ofstream(encRoot / signatureName, std::ios::binary)
            << s63test::MakeSignatureFile(administrator, dataServer, bytes);
    }
    void WriteCell(const std::vector<uint8_t>& bytes) const
    {
        std::ofstream(encRoot / "AA5C1AB1.000", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    s63::CAuthenticationSettings Settings(const char* hwId = "12348") const
    {
        s63::CAuthenticationSettings s;
        s.SetSchemeAdministratorKey(administrator.publicKey);
        if (hwId)
            s.SetHardwareId(std::string(hwId));
        return s;
    }
    // The sample catalogue's CRCs are those of the plain cells: not checked here.
    static s57::CCellUpdateLogAndCheckSettings NoCrc()
    {
        auto s = s57::CCellUpdateLogAndCheckSettings::Defaults();
        s.SetAction(s57::CCellUpdateLogAndCheckSettings::kCatalogueCrc, 0);
        return s;
    }
    SFailure Load(const s63::CAuthenticationSettings& settings, std::vector<uint8_t>* out = nullptr,
                  CRecordingLogger* log = nullptr) const
    {
        CRecordingLogger own;
        CRecordingLogger& logger = log ? *log : own;
        const s57::CCellMap map(folder.path, settings, {L"AA5C1AB1"}, logger, NoCrc());
        const auto& entry = *map.GetCells().begin()->second;
        return FailureOf([&] {
            const s57::SLoadedFile loaded = map.GetReader().Load(entry.requests[0], entry, logger);
            if (out)
                *out = loaded.bytes;
        });
    }
};

} // namespace senctest
