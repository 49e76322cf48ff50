// Small PE images for the tests of what reads them: the headers, one section
// and, for a library, an export directory with the given names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace norix::testing {

using PeBytes = std::vector<unsigned char>;

PeBytes BuildPeImage(std::uint16_t machine, bool dll, const std::vector<std::string>& exports = {});

// Writes the certificate table entry of the image's header (offset, size).
void SetCertificateTable(PeBytes& file, std::uint32_t offset, std::uint32_t size);
// The entry as the header holds it.
void CertificateTable(const PeBytes& file, std::uint32_t& offset, std::uint32_t& size);
std::uint32_t PeHeaderChecksum(const PeBytes& file);

// The four exports of the compression library.
std::vector<std::string> LibraryExports();

}  // namespace norix::testing
