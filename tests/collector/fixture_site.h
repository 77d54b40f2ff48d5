// The files the stand-in site serves from a --docroot (scripts/site/with-site), written by a
// test or benchmark while the site runs, and the requests nginx logged.
#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/site/pictures.h"

namespace collector_test {

// The fixture files of the two hosts, and what nginx logged.
class Site {
 public:
  Site() {
    const char* data = std::getenv("SITE_DATA");
    const char* log = std::getenv("SITE_ACCESS_LOG");
    if (data) root_ = data;
    if (log) log_ = log;
  }
  bool Up() const { return !root_.empty() && !log_.empty(); }

  void Clear() {
    std::filesystem::remove_all(root_ / "www");
    std::filesystem::remove_all(root_ / "img");
    std::filesystem::create_directories(root_ / "www");
    std::filesystem::create_directories(root_ / "img");
    std::ofstream(log_, std::ios::trunc);
  }
  void HeroList(const std::string& utf8Json) { Write("www/web201605/js/herolist.json", utf8Json); }
  void Page(const std::string& id, const std::string& gbkAttribute) {
    std::string html = "<html><head><meta charset=\"gbk\"></head><body><ul class=\"pic-pf-list\">x</ul>";
    if (!gbkAttribute.empty())
      html += "<ul class=\"pic-pf-list pic-pf-list3\" data-imgname=\"" + gbkAttribute + "\"><li></li></ul>";
    html += "</body></html>";
    Write("www/web201605/herodetail/" + id + ".shtml", html);
  }
  void Icon(const std::string& id) {
    Write("img/images/qywy/img201606/heroimg/" + id + "/" + id + ".jpg", site::IconJpeg(std::stoul(id)));
  }
  // The skin picture's bytes, as served.
  std::string Skin(const std::string& id, int n) {
    std::string jpeg = site::SkinJpeg(std::stoul(id) * 100 + static_cast<unsigned>(n));
    Write(SkinPath(id, n), jpeg);
    return jpeg;
  }
  void SkinBytes(const std::string& id, int n, const std::string& bytes) { Write(SkinPath(id, n), bytes); }
  void RemoveSkin(const std::string& id, int n) { std::filesystem::remove(root_ / SkinPath(id, n)); }

  // The request lines of the access log: "scheme host uri status user-agent".
  std::vector<std::string> Requests() const {
    std::vector<std::string> out;
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);) {
      std::vector<std::string> f;
      std::stringstream ss(line);
      for (std::string field; std::getline(ss, field, '\t');) f.push_back(field);
      if (f.size() >= 8) out.push_back(f[1] + " " + f[2] + " " + f[4] + " " + f[5] + " " + f[7]);
    }
    return out;
  }
  // Whether a request matching uriPart was logged. nginx logs a request once its answer has
  // gone out, which can be just after the client has it: a match is waited for a moment.
  bool Requested(const std::string& uriPart, bool wait = true) const {
    for (int attempt = 0; attempt < (wait ? 100 : 1); ++attempt) {
      if (attempt) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      for (const auto& r : Requests())
        if (r.find(uriPart) != std::string::npos) return true;
    }
    return false;
  }

 private:
  static std::string SkinPath(const std::string& id, int n) {
    return "img/images/qywy/img201606/skin/hero-info/" + id + "/" + id + "-bigskin-" + std::to_string(n) + ".jpg";
  }
  void Write(const std::string& rel, const std::string& bytes) {
    const std::filesystem::path p = root_ / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
  }
  std::filesystem::path root_, log_;
};

}  // namespace collector_test
