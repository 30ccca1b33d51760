/*
 * Builds a repeatable identifier for the computer, and a 16-byte seed, from one 8-byte address
 * block. The block is filled on first use from a network interface, else from a hash of
 * /etc/machine-id, else from a constant, and then stays fixed until the process ends. The
 * identifier depends on that block alone, while the seed also takes in the clock and rand(), so it
 * can differ between calls.
 */
#include "core/foundation/TMachineId.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "core/foundation/LogLine.h"

namespace KS50 {

namespace {

constexpr uint8_t kFillerAddress[8] = {0x4B, 0x53, 0x35, 0x30, 0x9E, 0x21, 0x6C, 0xD3};

// Locally administered addresses (bridges, containers, randomised Wi-Fi) are
// not tied to the machine, so only universally administered ones count.
bool IsUsableHardwareAddress(const unsigned char* bytes) {
    bool allZero = std::all_of(bytes, bytes + 6, [](unsigned char b) { return b == 0; });
    // Bit 0x02 of the first byte marks a locally administered address: 0x02 is refused, 0x3C
    // passes.
    return !allZero && (bytes[0] & 0x02) == 0;
}

bool ReadInterfaceAddress(uint8_t out[6]) {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> found;
    for (ifaddrs* it = list; it; it = it->ifa_next) {
        // An interface appears once per address family, and an entry may have no address at all;
        // only AF_PACKET entries carry the hardware address.
        if (!it->ifa_addr || it->ifa_addr->sa_family != AF_PACKET || !it->ifa_name) continue;
        if (it->ifa_flags & IFF_LOOPBACK) continue;
        const auto* link = reinterpret_cast<const sockaddr_ll*>(it->ifa_addr);
        if (link->sll_halen != 6 || !IsUsableHardwareAddress(link->sll_addr)) continue;
        found.emplace_back(it->ifa_name, std::vector<uint8_t>(link->sll_addr, link->sll_addr + 6));
    }
    freeifaddrs(list);
    if (found.empty()) return false;
    // Sorting by name makes the choice independent of the order in which the system lists
    // interfaces: eth0 wins over wlan0 either way.
    std::sort(found.begin(), found.end());
    std::memcpy(out, found.front().second.data(), 6);
    return true;
}

bool DeriveFromMachineIdFile(uint8_t out[6]) {
    FILE* f = std::fopen("/etc/machine-id", "rb");
    if (!f) return false;
    char text[128] = {};
    size_t n = std::fread(text, 1, sizeof(text) - 1, f);
    std::fclose(f);
    while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r' || text[n - 1] == ' ')) --n;
    if (n == 0) return false;
    // FNV-1a: stable across builds and platforms, unlike std::hash.
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < n; ++i) {
        h ^= static_cast<unsigned char>(text[i]);
        h *= 1099511628211ull;
    }
    for (int i = 0; i < 6; ++i) out[i] = static_cast<uint8_t>(h >> (8 * i));
    return true;
}

struct TAddressBlock {
    uint8_t bytes[8];
    TAddressBlock() {
        std::memset(bytes, 0, sizeof(bytes));
        // Both readers write only on success and only the first six bytes, so the zeros set above
        // remain in bytes 6 and 7.
        if (ReadInterfaceAddress(bytes) || DeriveFromMachineIdFile(bytes)) return;
        std::memcpy(bytes, kFillerAddress, sizeof(bytes));
        LogLine("No hardware address or machine id found; the machine identifier uses the common filler.");
    }
};

const TAddressBlock& AddressBlock() {
    static const TAddressBlock block;
    return block;
}

}  // namespace

void GetPrimaryMACAddress(uint8_t out[8]) { std::memcpy(out, AddressBlock().bytes, 8); }

str ComputerIdFromAddress(const uint8_t address[8]) {
    uint8_t b[8];
    std::memcpy(b, address, 8);
    // The last two bytes are replaced by copies, so whatever the caller has there does not affect
    // the identifier.
    b[6] = b[3];
    b[7] = b[4];
    char id[17];
    for (int i = 1; i <= 8; ++i) {
        uint8_t next = b[i % 8];
        // Rotates the following byte left by three bits; at i = 8 the index wraps round to b[0].
        uint8_t rotated = static_cast<uint8_t>((next << 3) | (next >> 5));
        uint8_t x = static_cast<uint8_t>(b[i - 1] ^ rotated ^ (i * 0x9D));
        // Each byte gives two characters, from its low five and high three bits. With i = 1 and x
        // = 0x9D these are 29 and 4, giving code 93, ']', and 'A' + 7, 'H'.
        id[2 * (i - 1)] = static_cast<char>(64 + (x & 0x1F));
        id[2 * (i - 1) + 1] = static_cast<char>('A' + ((x >> 5) + 3 * i) % 26);
    }
    id[16] = 0;
    return str(id);
}

str GetComputerId() {
    uint8_t address[8];
    GetPrimaryMACAddress(address);
    return ComputerIdFromAddress(address);
}

void MakeUniqueSeed(uint8_t out[16]) {
    uint8_t address[8];
    GetPrimaryMACAddress(address);
    uint32_t words[4];
    std::memcpy(&words[0], address, 4);
    std::memcpy(&words[1], address + 4, 4);
    words[2] = static_cast<uint32_t>(std::time(nullptr));
    words[3] = static_cast<uint32_t>(std::rand());
    std::memcpy(out, words, sizeof(words));
}

}  // namespace KS50
