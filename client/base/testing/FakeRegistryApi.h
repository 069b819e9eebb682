// An in-memory registry for tests. Keys are kept by root and path (compared
// without regard to ASCII case, like the real registry); values keep their
// type and bytes. A test can make create or open fail with a chosen code,
// and can supply the byte blocks that HKEY_PERFORMANCE_DATA answers with.
// HKEY_DYN_DATA is an ordinary root here: its statistics are plain values
// a test puts under it with SetValue. Every key holds an access list, the
// one a key under HKEY_LOCAL_MACHINE\SOFTWARE inherits until another is set;
// RegGetKeySecurity and RegSetKeySecurity carry it as a self-relative
// security descriptor.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/RegistryApi.h"

class FakeRegistryApi : public IRegistryApi {
public:
  struct Value {
    DWORD Type = REG_NONE;
    std::vector<BYTE> Data;
  };
  // One entry of an access list; Sid in its text form ("S-1-5-32-544").
  struct AccessEntry {
    std::string Sid;
    BYTE Type = 0;  // 0 allows, 1 denies
    BYTE Flags = 0;  // inheritance flags; 0x10: inherited
    DWORD Mask = 0;
    bool operator==(const AccessEntry& Other) const {
      return Sid == Other.Sid && Type == Other.Type && Flags == Other.Flags && Mask == Other.Mask;
    }
  };
  struct AccessList {
    bool Protected = false;  // no inherited entries reach it
    std::vector<AccessEntry> Entries;
  };
  // What a new key gets: read for Users and full control for the
  // Administrators group and SYSTEM, all inherited.
  static AccessList DefaultAccessList();
  // The self-relative descriptor of a list, and the list of a descriptor
  // (false when the bytes are no descriptor with an access list).
  static std::vector<BYTE> DescriptorOf(const AccessList& List);
  static bool ParseDescriptor(const BYTE* Data, size_t Size, AccessList& List);

  // --- Arranging the registry --------------------------------------------
  // Creates the key and every missing parent.
  void AddKey(HKEY Root, const std::string& Path);
  void SetValue(HKEY Root, const std::string& Path, const std::string& Name, DWORD Type,
                const std::vector<BYTE>& Data);
  // REG_SZ with its terminating NUL counted.
  void SetString(HKEY Root, const std::string& Path, const std::string& Name,
                 const std::string& Text);
  void SetDword(HKEY Root, const std::string& Path, const std::string& Name, DWORD Data);
  void RemoveKey(HKEY Root, const std::string& Path);

  // Every RegCreateKeyExA / RegOpenKeyExA / RegSetValueExA / RegQueryValueExA
  // answers Code without touching anything (0 restores normal behaviour).
  void RefuseCreate(LONG Code) { createResult_ = Code; }
  void RefuseOpen(LONG Code) { openResult_ = Code; }
  void RefuseSet(LONG Code) { setResult_ = Code; }
  void RefuseQuery(LONG Code) { queryResult_ = Code; }
  // Every RegSetKeySecurity answers Code and changes nothing, as on a
  // registry that keeps no access lists.
  void RefuseSetSecurity(LONG Code) { setSecurityResult_ = Code; }
  void SetAccessList(HKEY Root, const std::string& Path, const AccessList& List);
  // Opening this one key answers Code; other keys open normally.
  void RefuseOpenOf(HKEY Root, const std::string& Path, LONG Code);

  // The block HKEY_PERFORMANCE_DATA answers for ValueName (for example
  // "906"). Like the real source it answers ERROR_MORE_DATA while the
  // caller's buffer is smaller than the block, and then leaves the size
  // argument as it was unless ReportNeededSize is true.
  void SetPerformanceData(const std::string& ValueName, const std::vector<BYTE>& Block,
                          bool ReportNeededSize = false);
  // Blocks handed out in turn, one per successful query; the last one stays.
  void QueuePerformanceData(const std::string& ValueName, const std::vector<BYTE>& Block);

  // --- Looking at the outcome ---------------------------------------------
  bool HasKey(HKEY Root, const std::string& Path) const;
  std::optional<Value> GetValue(HKEY Root, const std::string& Path, const std::string& Name) const;
  // The value as text up to its first NUL, when it is REG_SZ or REG_EXPAND_SZ.
  std::optional<std::string> GetString(HKEY Root, const std::string& Path,
                                       const std::string& Name) const;
  size_t ValueCount(HKEY Root, const std::string& Path) const;
  // Handles handed out and not yet closed.
  size_t OpenHandleCount() const { return handles_.size(); }
  // The buffer sizes of every HKEY_PERFORMANCE_DATA query, in call order.
  const std::vector<DWORD>& PerformanceQuerySizes() const { return perfQuerySizes_; }
  std::optional<AccessList> GetAccessList(HKEY Root, const std::string& Path) const;
  // Number of RegSetValueExA calls that stored something.
  int SetCount() const { return setCount_; }

  // --- IRegistryApi ------------------------------------------------------
  LONG RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired,
                     PHKEY phkResult) override;
  LONG RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass, DWORD dwOptions,
                       REGSAM samDesired, LPSECURITY_ATTRIBUTES lpSecurityAttributes,
                       PHKEY phkResult, LPDWORD lpdwDisposition) override;
  LONG RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                        LPBYTE lpData, LPDWORD lpcbData) override;
  LONG RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType,
                      const BYTE* lpData, DWORD cbData) override;
  LONG RegCloseKey(HKEY hKey) override;
  LONG RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                     LPSTR lpClass, LPDWORD lpcchClass, PFILETIME lpftLastWriteTime) override;
  LONG RegQueryInfoKeyA(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved,
                        LPDWORD lpcSubKeys, LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen,
                        LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen,
                        LPDWORD lpcbSecurityDescriptor, PFILETIME lpftLastWriteTime) override;
  // SYSTEM and the Administrators group with KEY_ALL_ACCESS, protected.
  LONG BuildProtectedKeySecurity(std::vector<BYTE>& Descriptor) override;
  LONG RegGetKeySecurity(HKEY hKey, SECURITY_INFORMATION SecurityInformation,
                         PSECURITY_DESCRIPTOR pSecurityDescriptor,
                         LPDWORD lpcbSecurityDescriptor) override;
  LONG RegSetKeySecurity(HKEY hKey, SECURITY_INFORMATION SecurityInformation,
                         PSECURITY_DESCRIPTOR pSecurityDescriptor) override;

private:
  struct Key {
    std::string Name;                      // as first created, for enumeration
    std::map<std::string, Value> Values;   // by upper-cased name
    std::map<std::string, std::string> ValueNames;
    AccessList Access = DefaultAccessList();
  };
  struct PerfSource {
    std::vector<std::vector<BYTE>> Blocks;
    bool ReportNeededSize = false;
  };

  static std::string Upper(const std::string& Text);
  static std::string FullPath(HKEY Root, const std::string& Path);
  // The full path a handle or predefined root stands for; false for a bad handle.
  bool Resolve(HKEY hKey, std::string& Path) const;
  Key* Find(const std::string& FullPath);
  const Key* Find(const std::string& FullPath) const;
  void Create(const std::string& FullPath);
  HKEY NewHandle(const std::string& FullPath);
  LONG QueryPerformance(LPCSTR lpValueName, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);

  std::map<std::string, Key> keys_;        // by upper-cased full path
  std::map<HKEY, std::string> handles_;
  std::map<std::string, LONG> refusedOpens_;
  std::map<std::string, PerfSource> perf_;
  std::vector<DWORD> perfQuerySizes_;
  uintptr_t nextHandle_ = 0x1000;
  LONG createResult_ = 0;
  LONG openResult_ = 0;
  LONG setResult_ = 0;
  LONG queryResult_ = 0;
  LONG setSecurityResult_ = 0;
  int setCount_ = 0;
};
