#pragma once
// The stored items of both drawing files: plain reference-counted records,
// made auto-released through their create functions. Sizes arrive as whole
// numbers (the adders truncate toward zero); positions keep their fraction.
//
//   DrawingFileItemValue      x, y, z, width, height (common to all)
//   DrawingFileItemMeas       + no (linked record, -1 none), param
//   DrawingFileItemText       + param (text areas and text stamps)
//   DrawingFileItemImage      + path (picture stamp file name)
//   DrawingFileItemShape      + param, type, and for a line its end points
//   DrawingFileItemImageData  + path (freehand picture file)
//   DrawingFileItemValueCsvNo value, csvNo: a box's record link when a
//                             drawing is opened for editing

#include <string>
#include <vector>

#include "drawing/DrawingParam.h"
#include "engine/Ref.h"

namespace drawing {

class DrawingFileItemValue : public engine::Ref {
public:
    float x = 0, y = 0;
    int z = 1;
    float width = 0, height = 0;

protected:
    bool initValue(float x_, float y_, int z_, int width_, int height_) {
        x = x_, y = y_, z = z_;
        width = static_cast<float>(width_), height = static_cast<float>(height_);
        return true;
    }
};

class DrawingFileItemMeas : public DrawingFileItemValue {
public:
    static DrawingFileItemMeas* create(float x, float y, int z, int width, int height, int no, DrawingMeasParam param) {
        return engine::createAutoreleased<DrawingFileItemMeas>(x, y, z, width, height, no, std::move(param));
    }
    bool init(float x_, float y_, int z_, int w, int h, int no_, DrawingMeasParam param_) {
        no = no_;
        param = std::move(param_);
        return initValue(x_, y_, z_, w, h);
    }
    int no = -1;
    DrawingMeasParam param;
};

class DrawingFileItemText : public DrawingFileItemValue {
public:
    static DrawingFileItemText* create(float x, float y, int z, int width, int height, DrawingTextParam param) {
        return engine::createAutoreleased<DrawingFileItemText>(x, y, z, width, height, std::move(param));
    }
    bool init(float x_, float y_, int z_, int w, int h, DrawingTextParam param_) {
        param = std::move(param_);
        return initValue(x_, y_, z_, w, h);
    }
    DrawingTextParam param;
};

class DrawingFileItemImage : public DrawingFileItemValue {
public:
    static DrawingFileItemImage* create(float x, float y, int z, int width, int height, std::string path) {
        return engine::createAutoreleased<DrawingFileItemImage>(x, y, z, width, height, std::move(path));
    }
    bool init(float x_, float y_, int z_, int w, int h, std::string path_) {
        path = std::move(path_);
        return initValue(x_, y_, z_, w, h);
    }
    std::string path;
};

class DrawingFileItemShape : public DrawingFileItemValue {
public:
    static DrawingFileItemShape* create(float x, float y, int z, int width, int height, DrawingShapeParamater param,
                                        const std::string& type) {
        return engine::createAutoreleased<DrawingFileItemShape>(x, y, z, width, height, param, type);
    }
    bool init(float x_, float y_, int z_, int w, int h, DrawingShapeParamater param_, const std::string& type_) {
        param = param_;
        type = type_;
        return initValue(x_, y_, z_, w, h);
    }
    DrawingShapeParamater param;
    std::string type;
    // A line's two end points in its own box (empty: unknown, e.g. an older file).
    std::vector<float> points;
};

class DrawingFileItemImageData : public DrawingFileItemValue {
public:
    static DrawingFileItemImageData* create(float x, float y, int z, int width, int height, std::string path) {
        return engine::createAutoreleased<DrawingFileItemImageData>(x, y, z, width, height, std::move(path));
    }
    bool init(float x_, float y_, int z_, int w, int h, std::string path_) {
        path = std::move(path_);
        return initValue(x_, y_, z_, w, h);
    }
    std::string path;
    // The picture's text as read by a load that kept pictures as text (path
    // empty): written back as it was.
    std::string keptData;
};

class DrawingFileItemValueCsvNo : public engine::Ref {
public:
    static DrawingFileItemValueCsvNo* create(std::string value, int csvNo) {
        return engine::createAutoreleased<DrawingFileItemValueCsvNo>(std::move(value), csvNo);
    }
    bool init(std::string value_, int csvNo_) {
        value = std::move(value_);
        csvNo = csvNo_;
        return true;
    }
    std::string value;
    int csvNo = -1;
};

} // namespace drawing
