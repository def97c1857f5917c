/*
 * Queries the local WMI service for network interfaces and passes each instance's name and
 * bandwidth to a callback as the enumerator yields it. Control runs from a locator to a services
 * connection, a query, an object set and its enumerator; each step needs the interface the one
 * before produced, and a failed step ends the probe. Small owning wrappers release the interfaces,
 * strings and variants, so the early returns need no cleanup code.
 */
#include "platform/windows/WmiLinkSpeeds.h"

// windows.h comes first: the COM headers build on it.
#include <windows.h>

#include <ole2.h>
#include <oleauto.h>
#include <wbemdisp.h>

#include <string>

#include "platform/windows/WideText.h"

namespace korvel {

namespace {

// One interface reference, released when it goes.
template <class Interface>
class ComRef {
 public:
  ComRef() = default;
  ~ComRef() { Reset(); }
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;

  Interface** Out() {
    // Drops a reference already held: the callee overwrites the pointer without releasing it, so
    // refilling a ComRef would otherwise leak the old one.
    Reset();
    return &pointer_;
  }
  void** OutVoid() { return reinterpret_cast<void**>(Out()); }
  Interface* operator->() const { return pointer_; }
  Interface* get() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }

 private:
  void Reset() {
    if (pointer_ != nullptr) {
      pointer_->Release();
      pointer_ = nullptr;
    }
  }
  Interface* pointer_ = nullptr;
};

// Owns a string from SysAllocString, which stores the length ahead of the characters as automation
// calls expect; a plain wchar_t pointer has no such prefix.
class Bstr {
 public:
  explicit Bstr(const wchar_t* text) : text_(SysAllocString(text)) {}
  ~Bstr() { SysFreeString(text_); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  operator BSTR() const { return text_; }

 private:
  BSTR text_;
};

class Variant {
 public:
  Variant() { VariantInit(&value_); }
  ~Variant() { VariantClear(&value_); }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
  // Lets a Variant be passed as &value to a call that fills it. Nothing is cleared first, so fill
  // each Variant only once.
  VARIANT* operator&() { return &value_; }
  const VARIANT& value() const { return value_; }

 private:
  VARIANT value_;
};

// The thread's membership of the multithreaded apartment, for one probe.
class ApartmentScope {
 public:
  ApartmentScope() { CoInitializeEx(nullptr, COINIT_MULTITHREADED); }
  ~ApartmentScope() { CoUninitialize(); }
  ApartmentScope(const ApartmentScope&) = delete;
  ApartmentScope& operator=(const ApartmentScope&) = delete;
};

bool CreateLocator(ComRef<ISWbemLocator>& locator) {
  ComRef<IUnknown> object;
  if (FAILED(CoCreateInstance(CLSID_SWbemLocator, nullptr, CLSCTX_ALL, IID_IUnknown,
                              object.OutVoid()))) {
    return false;
  }
  if (FAILED(OleRun(object.get()))) {
    return false;
  }
  return SUCCEEDED(object->QueryInterface(IID_ISWbemLocator, locator.OutVoid())) &&
         static_cast<bool>(locator);
}

bool OpenEnumerator(ISWbemLocator& locator, ComRef<IEnumVARIANT>& enumerator) {
  Bstr server(L".");
  Bstr space(L"root\\cimv2");
  Bstr empty(L"");
  ComRef<ISWbemServices> services;
  if (FAILED(locator.ConnectServer(server, space, empty, empty, empty, empty, 0, nullptr,
                                   services.Out())) ||
      !services) {
    return false;
  }
  Bstr query(L"Select * from Win32_PerfRawData_Tcpip_NetworkInterface");
  Bstr language(L"WQL");
  ComRef<ISWbemObjectSet> objects;
  // With this flag the call returns before the query has finished, so a query failure may surface
  // only later, during enumeration.
  if (FAILED(services->ExecQuery(query, language, wbemFlagReturnImmediately, nullptr,
                                 objects.Out())) ||
      !objects) {
    return false;
  }
  ComRef<IUnknown> newEnum;
  if (FAILED(objects->get__NewEnum(newEnum.Out())) || !newEnum) {
    return false;
  }
  return SUCCEEDED(newEnum->QueryInterface(IID_IEnumVARIANT, enumerator.OutVoid())) &&
         static_cast<bool>(enumerator);
}

bool ReadProperty(ISWbemPropertySet& properties, const wchar_t* name, Variant& value) {
  Bstr propertyName(name);
  ComRef<ISWbemProperty> property;
  if (FAILED(properties.Item(propertyName, 0, property.Out())) || !property) {
    return false;
  }
  return SUCCEEDED(property->get_Value(&value));
}

// False ends the probe: the instance's object or one of its values could not be had.
bool ReadInstance(const VARIANT& item, LinkSpeedInstance& instance) {
  // IDispatch derives from IUnknown and both pointers share the VARIANT's union, so punkVal serves
  // for either type. The variant keeps its own reference; the query below adds one that object
  // releases.
  if ((item.vt != VT_DISPATCH && item.vt != VT_UNKNOWN) || item.punkVal == nullptr) {
    return false;
  }
  ComRef<ISWbemObject> object;
  if (FAILED(item.punkVal->QueryInterface(IID_ISWbemObject, object.OutVoid())) || !object) {
    return false;
  }
  ComRef<ISWbemPropertySet> properties;
  if (FAILED(object->get_Properties_(properties.Out())) || !properties) {
    return false;
  }
  Variant name;
  Variant bandwidth;
  if (!ReadProperty(*properties.get(), L"Name", name) ||
      !ReadProperty(*properties.get(), L"CurrentBandWidth", bandwidth)) {
    return false;
  }
  if (name.value().vt == VT_BSTR) {
    const BSTR text = name.value().bstrVal;
    instance.name = NarrowToUtf8(std::wstring_view(text, SysStringLen(text)));
  }
  // A value of another type, such as null, leaves currentBandwidth at its default and does not end
  // the probe.
  if (bandwidth.value().vt == VT_I4) {
    instance.currentBandwidth = bandwidth.value().lVal;
  }
  return true;
}

}  // namespace

void EnumerateWmiLinkSpeeds(const std::function<void(const LinkSpeedInstance&)>& onInstance) {
  // Declared first so that it is destroyed last: the locator and enumerator must release their
  // interfaces before the thread leaves the apartment.
  ApartmentScope apartment;
  ComRef<ISWbemLocator> locator;
  if (!CreateLocator(locator)) {
    return;
  }
  ComRef<IEnumVARIANT> enumerator;
  if (!OpenEnumerator(*locator.get(), enumerator)) {
    return;
  }
  for (;;) {
    // A fresh Variant each round frees the previous item before Next writes another.
    Variant item;
    ULONG fetched = 0;
    // Next answers S_FALSE when no item is left to fetch, so the end of the set and an error both
    // leave here.
    if (enumerator->Next(1, &item, &fetched) != S_OK) {
      return;
    }
    LinkSpeedInstance instance;
    if (!ReadInstance(item.value(), instance)) {
      return;
    }
    onInstance(instance);
  }
}

}  // namespace korvel
