#pragma once
// A painter on a picture that records what is drawn (the element-group designer paints its
// document into one), with no reference device. The caller owns the painter and ends it
// before it uses the picture.

#include <QPainter>
#include <QPicture>
#include <memory>

std::unique_ptr<QPainter> CreateMetafileCanvas(QPicture& metafile);
