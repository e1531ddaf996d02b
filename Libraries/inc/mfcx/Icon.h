// Icons of the dialog framework: all images of one icon resource as bitmaps,
// handles rendered at the sizes the windows ask for (shared while in use),
// small holders that windows keep, and the icon's archived form.
//
// A handle (HICON) is a rendered 32-bit ARGB image owned by its icon; it
// stays valid until its use count drops to 0. Icon resources are the ICO and
// CUR files the program embeds, registered by id in a resource module.
//
// Everything here runs on the user-interface thread; the process-wide tables
// have no locks.
#pragma once

#include <gdix/IconDraw.h>
#include <plat/Archive.h>
#include <plat/gdi/Bitmap.h>
#include <plat/gdi/Types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace plat::gdi { class Graphics; }

namespace mfcx {

using HICON = const plat::gdi::Bitmap*;

// The icon and cursor files of a program by resource id (the group
// directory is the file's directory), and its bitmap resources.
class CIconResources {
public:
    // The program's own resources (what a null module stands for).
    static CIconResources& Default();

    void Add(uint16_t id, bool isIcon, std::vector<uint8_t> fileBytes);
    void Remove(uint16_t id, bool isIcon);
    // Null when there is no such resource.
    const std::vector<uint8_t>* Find(uint16_t id, bool isIcon) const;

    // Bitmap resources: encoded images (PNG) by id.
    void AddBitmap(uint16_t id, std::vector<uint8_t> encodedBytes);
    void RemoveBitmap(uint16_t id);
    const std::vector<uint8_t>* FindBitmap(uint16_t id) const;

private:
    std::map<std::pair<bool, uint16_t>, std::vector<uint8_t>> m_files;
    std::map<uint16_t, std::vector<uint8_t>> m_bitmaps;
};

using HINSTANCE = const CIconResources*;

class CIcon2 : public plat::mfc::CObject {
    PLAT_DECLARE_SERIAL(CIcon2)
public:
    using ImageList = std::vector<gdix::CIconImage>;

    CIcon2();
    ~CIcon2() override;
    CIcon2(const CIcon2&) = delete;
    CIcon2& operator=(const CIcon2&) = delete;

    // Replaces the images by those of the group resource; true when at
    // least one image was made.
    bool Load(uint16_t resourceId, HINSTANCE module, bool isIcon);

    // A handle rendered at exactly width x height (use count raised when
    // one of that size exists); null without images or for an empty size.
    HICON GetScaledImage(int variant, int width, int height);
    // The handle to use now for one made earlier.
    HICON RefreshHandle(HICON handle, int variant);
    void AddRefHandle(HICON handle);
    // Destroys the handle when its count reaches 0; unknown handles are
    // ignored.
    void ReleaseHandle(HICON handle);
    // The use count of a handle; 0 for an unknown one.
    int GetUseCount(HICON handle) const;
    size_t GetRenderedCount() const { return m_rendered.size(); }

    void Serialize(plat::mfc::CArchive& ar) override;

    // At application exit: every live icon forgets its images and rendered
    // handles.
    static void ReleaseAllImages();
    static void ReleaseImageCache() { ReleaseAllImages(); }

    // The image list, shared with the icon symbols that draw it.
    std::shared_ptr<const ImageList> GetImages() const { return m_images; }
    size_t GetImageCount() const { return m_images->size(); }
    // Whether image i carries a real alpha channel.
    bool HasAlpha(size_t i) const { return i < m_alpha.size() && m_alpha[i]; }
    // Replaces the images (alpha flags per image; missing flags are false).
    void SetImages(ImageList images, std::vector<bool> alpha);

    int FindClosestImage(const plat::gdi::Size& size) const;
    void DrawAt(plat::gdi::Graphics& graphics, const plat::gdi::PointF& position, const plat::gdi::Size& size,
                bool ghosted) const;
    plat::gdi::RectL GetDrawRect(const plat::gdi::PointF& position, const plat::gdi::Size& size) const;

protected:
    // The icon part of an archive in the given stored schema (loading;
    // storing always writes schema 2).
    void SerializeIcon(plat::mfc::CArchive& ar, uint32_t schema);

private:
    struct SRendered {
        std::unique_ptr<plat::gdi::Bitmap> image;
        int32_t useCount = 0;
        int32_t width = 0;
        int32_t height = 0;
    };
    void ClearImages();
    void AppendImage(std::unique_ptr<plat::gdi::Bitmap> bitmap, int32_t hotX, int32_t hotY, bool alpha,
                     std::shared_ptr<const std::vector<uint8_t>> encoded, ImageList& images);
    void StoreIcon(plat::mfc::CArchive& ar) const;
    void LoadCurrent(plat::mfc::CArchive& ar);
    void LoadOlder(plat::mfc::CArchive& ar);

    std::shared_ptr<const ImageList> m_images;
    std::vector<bool> m_alpha;
    // The image file each image was read from, written back unchanged so
    // that an archive reads back byte for byte; null for images made here.
    std::vector<std::shared_ptr<const std::vector<uint8_t>>> m_encoded;
    std::map<HICON, SRendered> m_rendered;
};

// What a window keeps of an icon: the shared icon and the handle it uses.
class CIconHolder {
public:
    CIconHolder();
    // Empty when the id is 0.
    CIconHolder(uint16_t resourceId, int variant, const plat::gdi::Size& size, HINSTANCE module = nullptr);
    CIconHolder(std::shared_ptr<CIcon2> icon, int variant, const plat::gdi::Size& size);
    CIconHolder(const CIconHolder& other);
    CIconHolder& operator=(const CIconHolder& other);
    ~CIconHolder();

    // Id 0 releases; a failed load leaves the holder as it was.
    void SetIcon(uint16_t resourceId, bool isIcon, int variant, const plat::gdi::Size& size,
                 HINSTANCE module = nullptr);
    void Set(std::shared_ptr<CIcon2> icon, int variant, const plat::gdi::Size& size);
    void Release();
    HICON Refresh();

    HICON GetHandle() const { return m_handle; }
    const std::shared_ptr<CIcon2>& GetIcon() const { return m_icon; }
    int GetVariant() const { return m_variant; }
    bool IsEmpty() const { return m_handle == nullptr; }

    // At application exit: releases every live holder.
    static void ReleaseAll();

private:
    std::shared_ptr<CIcon2> m_icon;
    HICON m_handle = nullptr;
    int32_t m_variant = 0;
};

} // namespace mfcx
