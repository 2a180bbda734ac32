#include "win32/accessible_names.h"

#include <commctrl.h>
#include <oleacc.h>

#include <memory>
#include <unordered_map>

#include "forms/accessible.h"
#include "forms/controls.h"
#include "forms/tab_chain.h"
#include "win32/win32_text.h"

namespace pakmor_win32 {
namespace {

constexpr UINT_PTR kNamesSubclass = 0x4E4D;  // 'NM': one subclass per window, whatever else hooks it

struct Names {
  std::wstring name, description;
};

// The texts of each named window, for a renewal (the user-interface thread's alone).
std::unordered_map<HWND, std::unique_ptr<Names>>& Named() {
  static std::unordered_map<HWND, std::unique_ptr<Names>> named;
  return named;
}

// Windows' accessibility and COM, loaded at the first reader's request, so that a start with
// no reader does not pay for loading them. Null when the system lacks them.
struct System {
  decltype(&::CoInitializeEx) joinCom = nullptr;
  decltype(&::CreateStdAccessibleObject) createStandard = nullptr;
  decltype(&::LresultFromObject) handOver = nullptr;
  decltype(&::SysAllocStringLen) allocString = nullptr;
};

template <typename Function>
void Find(HMODULE module, const char* name, Function& out) {
  if (module) out = reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

const System* Loaded() {
  static const System system = [] {
    System s;
    auto load = [](const wchar_t* dll) { return ::LoadLibraryExW(dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32); };
    const HMODULE oleacc = load(L"oleacc.dll");
    Find(oleacc, "CreateStdAccessibleObject", s.createStandard);
    Find(oleacc, "LresultFromObject", s.handOver);
    Find(load(L"ole32.dll"), "CoInitializeEx", s.joinCom);
    Find(load(L"oleaut32.dll"), "SysAllocStringLen", s.allocString);
    return s;
  }();
  return system.joinCom && system.createStandard && system.handOver && system.allocString ? &system : nullptr;
}

bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// Windows' own object for the window, with the name and the description replaced. The texts
// are copied in: a reader may hold the object after the window is gone. The interfaces' ids
// come from __uuidof: MinGW's import library gives IID_IAccessible as the address of a thunk.
class NamedAccessible final : public IAccessible, public IOleWindow {
 public:
  NamedAccessible(const System& system, IAccessible* standard, HWND hwnd, const Names& names)
      : system_(system), standard_(standard), hwnd_(hwnd), names_(names) {
    standard_->AddRef();
  }
  NamedAccessible(const NamedAccessible&) = delete;
  NamedAccessible& operator=(const NamedAccessible&) = delete;

  // IUnknown: one identity for the interfaces it answers itself.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) || iid == __uuidof(IAccessible))
      *out = static_cast<IAccessible*>(this);
    else if (iid == __uuidof(IOleWindow))
      *out = static_cast<IOleWindow*>(this);
    else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(::InterlockedIncrement(&references_)); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = ::InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

  // IOleWindow: the window, so that a reader can tell which window an object stands for.
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* out) override {
    if (!out) return E_POINTER;
    *out = hwnd_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  // IDispatch
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { return standard_->GetTypeInfoCount(count); }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override {
    return standard_->GetTypeInfo(index, lcid, info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override {
    return standard_->GetIDsOfNames(iid, names, count, lcid, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO* exception, UINT* argument) override {
    return standard_->Invoke(id, iid, lcid, flags, params, result, exception, argument);
  }

  // IAccessible: the two texts of the window itself are the model's; the rest is Windows'.
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* out) override {
    if (!IsSelf(child) || names_.name.empty()) return standard_->get_accName(child, out);
    return copy(names_.name, out);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* out) override {
    if (!IsSelf(child)) return standard_->get_accDescription(child, out);
    return copy(names_.description, out);
  }
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** out) override { return standard_->get_accParent(out); }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* out) override { return standard_->get_accChildCount(out); }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
    return standard_->get_accChild(child, out);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* out) override {
    return standard_->get_accValue(child, out);
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* out) override {
    return standard_->get_accRole(child, out);
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* out) override {
    return standard_->get_accState(child, out);
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* out) override {
    return standard_->get_accHelp(child, out);
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
    return standard_->get_accHelpTopic(file, child, topic);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* out) override {
    return standard_->get_accKeyboardShortcut(child, out);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* out) override { return standard_->get_accFocus(out); }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* out) override { return standard_->get_accSelection(out); }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* out) override {
    return standard_->get_accDefaultAction(child, out);
  }
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override { return standard_->accSelect(flags, child); }
  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override {
    return standard_->accLocation(left, top, width, height, child);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* out) override {
    return standard_->accNavigate(direction, start, out);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* out) override {
    return standard_->accHitTest(x, y, out);
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override { return standard_->accDoDefaultAction(child); }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
    return standard_->put_accName(child, name);
  }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
    return standard_->put_accValue(child, value);
  }

 private:
  ~NamedAccessible() { standard_->Release(); }
  // No text is S_FALSE with no string, as Windows' own objects answer.
  HRESULT copy(const std::wstring& text, BSTR* out) const {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (text.empty()) return S_FALSE;
    *out = system_.allocString(text.data(), static_cast<UINT>(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
  }

  LONG references_ = 1;
  const System& system_;
  IAccessible* standard_;
  HWND hwnd_;
  const Names names_;
};

// Zero leaves the request to Windows' own object.
LRESULT AnswerReader(HWND hwnd, WPARAM wParam, const Names& names) noexcept {
  const System* system = Loaded();
  if (!system) return 0;
  // A reader's request is the first moment this thread needs COM: handing an object over goes
  // through COM's marshalling. Joined already (S_FALSE) or in another apartment, it works too.
  static thread_local const HRESULT joined = system->joinCom(nullptr, COINIT_APARTMENTTHREADED);
  (void)joined;
  IAccessible* standard = nullptr;
  if (FAILED(system->createStandard(hwnd, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&standard))))
    return 0;
  NamedAccessible* named = nullptr;
  try {
    named = new NamedAccessible(*system, standard, hwnd, names);
  } catch (...) {  // out of memory: Windows' own names are better than none
  }
  standard->Release();
  if (!named) return 0;
  const LRESULT result = system->handOver(__uuidof(IAccessible), wParam, static_cast<IAccessible*>(named));
  named->Release();
  return result;
}

LRESULT CALLBACK NamesProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) noexcept {
  auto* names = reinterpret_cast<Names*>(data);
  switch (message) {
    case WM_GETOBJECT:
      if (static_cast<LONG>(lParam) == OBJID_CLIENT)
        if (const LRESULT answer = AnswerReader(hwnd, wParam, *names)) return answer;
      break;
    case WM_NCDESTROY:
      ::RemoveWindowSubclass(hwnd, NamesProc, kNamesSubclass);
      Named().erase(hwnd);
      break;
    default: break;
  }
  return ::DefSubclassProc(hwnd, message, wParam, lParam);
}

}  // namespace

void NameForReaders(HWND hwnd, const std::string& name, const std::string& description) {
  if (!hwnd) return;
  Names texts{Wide(name), Wide(description)};
  auto& named = Named();
  if (auto it = named.find(hwnd); it != named.end()) {
    *it->second = std::move(texts);
    return;
  }
  auto names = std::make_unique<Names>(std::move(texts));
  Names* kept = names.get();
  named.emplace(hwnd, std::move(names));
  if (!::SetWindowSubclass(hwnd, NamesProc, kNamesSubclass, reinterpret_cast<DWORD_PTR>(kept))) named.erase(hwnd);
}

void NameForReaders(const forms::Control& control, std::initializer_list<HWND> shows, const std::vector<HWND>& items) {
  const forms::Kind kind = control.kind();
  if (!forms::TakesFocus(kind) && kind != forms::Kind::RadioGroup && kind != forms::Kind::GroupBox) return;
  const forms::AccessibleText text = forms::Accessible(control);
  for (HWND h : shows) NameForReaders(h, text.name, text.description);
  if (kind != forms::Kind::RadioGroup) return;
  const auto& captions = static_cast<const forms::RadioGroup&>(control).items();
  for (std::size_t i = 0; i < items.size() && i < captions.size(); ++i) NameForReaders(items[i], captions[i], "");
}

}  // namespace pakmor_win32
