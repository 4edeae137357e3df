// synth SOUNDS.txt OUT_DIR
// Renders the sound effects described in SOUNDS.txt to 16-bit mono RIFF WAVE files.
//   rate HZ
//   sound FILE.wav
//     peak P                 loudest sample as a fraction of full scale (default 0.7)
//     note START DUR PITCH WAVE [amp=A] [a=ATTACK] [d=DECAY] [s=SUSTAIN] [r=RELEASE]
//          [to=PITCH] [vib=SEMITONES,HZ] [duty=D] [lp=HZ]
//   end
// PITCH is a note name (A4 = 440 Hz, C#5, Bb3) or a frequency in Hz; WAVE is sine, triangle,
// square, saw or noise. A note rises over ATTACK, falls over DECAY towards SUSTAIN (a fraction
// of A), holds until DUR and dies away over RELEASE after it; every edge is a smooth curve, so
// no note starts or stops with a click. `to` glides the pitch over the whole note.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Note {
  double start = 0, dur = 0.1, f0 = 440, f1 = 440, amp = 0.5;
  double attack = 0.005, decay = 0.0, sustain = 1.0, release = 0.05;
  double vib_depth = 0, vib_rate = 0, duty = 0.5, lowpass = 0;
  std::string wave = "sine";
};

struct Sound {
  std::string file;
  double peak = 0.7;
  std::vector<Note> notes;
};

bool pitch(const std::string& s, double& hz) {
  if (s.empty()) return false;
  if (std::isdigit(uint8_t(s[0]))) {
    hz = std::atof(s.c_str());
    return hz > 0;
  }
  static const std::map<char, int> base{{'C', -9}, {'D', -7}, {'E', -5}, {'F', -4}, {'G', -2}, {'A', 0}, {'B', 2}};
  auto it = base.find(char(std::toupper(uint8_t(s[0]))));
  if (it == base.end()) return false;
  int semis = it->second;
  size_t i = 1;
  if (i < s.size() && s[i] == '#') ++semis, ++i;
  else if (i < s.size() && s[i] == 'b') --semis, ++i;
  if (i >= s.size() || !std::isdigit(uint8_t(s[i]))) return false;
  int octave = std::atoi(s.c_str() + i);
  hz = 440.0 * std::pow(2.0, (semis + 12 * (octave - 4)) / 12.0);
  return true;
}

double smooth(double t) { return t <= 0 ? 0 : t >= 1 ? 1 : 0.5 - 0.5 * std::cos(t * M_PI); }

// Band-limited step correction for the square and saw waves.
double blep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

void render_note(const Note& n, int rate, std::vector<double>& out) {
  const size_t first = size_t(n.start * rate);
  const size_t count = size_t((n.dur + n.release) * rate);
  if (out.size() < first + count) out.resize(first + count, 0.0);
  double phase = 0, lp = 0;
  uint32_t seed = 0x9e3779b9u ^ uint32_t(n.f0 * 1000);
  const double total = n.dur + n.release;
  for (size_t i = 0; i < count; ++i) {
    double t = double(i) / rate;
    double f = n.f0 * std::pow(n.f1 / n.f0, t / total);
    if (n.vib_depth > 0) f *= std::pow(2.0, n.vib_depth / 12.0 * std::sin(2 * M_PI * n.vib_rate * t));
    double dt = f / rate;
    double v;
    if (n.wave == "sine") {
      v = std::sin(2 * M_PI * phase);
    } else if (n.wave == "triangle") {
      v = 4.0 * std::fabs(phase - 0.5) - 1.0;
    } else if (n.wave == "square") {
      v = phase < n.duty ? 1.0 : -1.0;
      v += blep(phase, dt);
      double p2 = phase + 1.0 - n.duty;
      v -= blep(p2 - std::floor(p2), dt);
    } else if (n.wave == "saw") {
      v = 2.0 * phase - 1.0 - blep(phase, dt);
    } else {
      seed ^= seed << 13, seed ^= seed >> 17, seed ^= seed << 5;
      v = double(seed) / 2147483648.0 - 1.0;
    }
    phase += dt;
    phase -= std::floor(phase);
    if (n.lowpass > 0) {
      double k = 1.0 - std::exp(-2 * M_PI * n.lowpass / rate);
      lp += k * (v - lp);
      v = lp;
    }
    double env = smooth(t / std::max(n.attack, 1e-4));
    if (n.decay > 0 && t > n.attack) env *= n.sustain + (1.0 - n.sustain) * std::exp(-(t - n.attack) / n.decay);
    else if (t > n.attack) env *= n.sustain;
    if (t > n.dur) env *= 1.0 - smooth((t - n.dur) / std::max(n.release, 1e-4));
    out[first + i] += n.amp * env * v;
  }
}

void put16(std::vector<uint8_t>& v, int x) {
  v.push_back(uint8_t(x & 255));
  v.push_back(uint8_t((x >> 8) & 255));
}
void put32(std::vector<uint8_t>& v, uint32_t x) {
  put16(v, int(x & 0xffff));
  put16(v, int(x >> 16));
}

bool write_wav(const std::string& path, const std::vector<double>& s, int rate) {
  std::vector<uint8_t> v;
  const uint32_t data = uint32_t(s.size() * 2);
  v.insert(v.end(), {'R', 'I', 'F', 'F'});
  put32(v, 36 + data);
  v.insert(v.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put32(v, 16);
  put16(v, 1);  // PCM
  put16(v, 1);  // mono
  put32(v, uint32_t(rate));
  put32(v, uint32_t(rate * 2));
  put16(v, 2);
  put16(v, 16);
  v.insert(v.end(), {'d', 'a', 't', 'a'});
  put32(v, data);
  for (double x : s) put16(v, int(std::lround(std::clamp(x, -1.0, 1.0) * 32767.0)));
  std::string tmp = path + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(v.data(), 1, v.size(), f) == v.size();
  ok = std::fclose(f) == 0 && ok;
  if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

bool render(const Sound& snd, int rate, const std::string& dir) {
  std::vector<double> s;
  for (const Note& n : snd.notes) render_note(n, rate, s);
  s.resize(s.size() + size_t(rate / 100), 0.0);  // a little silence after the last note
  double peak = 0;
  for (double x : s) peak = std::max(peak, std::fabs(x));
  if (peak > 0)
    for (double& x : s) x *= snd.peak / peak;
  return write_wav(dir + "/" + snd.file, s, rate);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: synth SOUNDS.txt OUT_DIR\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "synth: cannot open %s\n", argv[1]);
    return 1;
  }
  int rate = 44100, lineno = 0;
  Sound cur;
  bool open = false;
  std::string line;
  auto fail = [&](const std::string& m) {
    std::fprintf(stderr, "synth: %s:%d: %s\n", argv[1], lineno, m.c_str());
    return 1;
  };
  while (std::getline(in, line)) {
    ++lineno;
    size_t hash = line.find('#');
    if (hash != std::string::npos && (hash + 1 >= line.size() || line[hash + 1] == ' ' || line[hash + 1] == '#'))
      line = line.substr(0, hash);
    std::istringstream ws(line);
    std::vector<std::string> w;
    for (std::string x; ws >> x;) w.push_back(x);
    if (w.empty()) continue;
    if (w[0] == "rate" && w.size() == 2 && !open) {
      rate = std::atoi(w[1].c_str());
      if (rate < 8000 || rate > 96000) return fail("rate out of range");
    } else if (w[0] == "sound" && w.size() == 2 && !open) {
      cur = Sound{};
      cur.file = w[1];
      open = true;
    } else if (w[0] == "peak" && w.size() == 2 && open) {
      cur.peak = std::atof(w[1].c_str());
      if (cur.peak <= 0 || cur.peak > 0.95) return fail("peak must be in (0, 0.95]");
    } else if (w[0] == "note" && w.size() >= 5 && open) {
      Note n;
      n.start = std::atof(w[1].c_str());
      n.dur = std::atof(w[2].c_str());
      if (!pitch(w[3], n.f0)) return fail("bad pitch " + w[3]);
      n.f1 = n.f0;
      n.wave = w[4];
      if (n.wave != "sine" && n.wave != "triangle" && n.wave != "square" && n.wave != "saw" && n.wave != "noise")
        return fail("unknown wave " + n.wave);
      for (size_t i = 5; i < w.size(); ++i) {
        size_t eq = w[i].find('=');
        if (eq == std::string::npos) return fail("expected key=value: " + w[i]);
        std::string k = w[i].substr(0, eq), v = w[i].substr(eq + 1);
        double x = std::atof(v.c_str());
        if (k == "amp") n.amp = x;
        else if (k == "a") n.attack = x;
        else if (k == "d") n.decay = x;
        else if (k == "s") n.sustain = x;
        else if (k == "r") n.release = x;
        else if (k == "duty") n.duty = x;
        else if (k == "lp") n.lowpass = x;
        else if (k == "to") {
          if (!pitch(v, n.f1)) return fail("bad pitch " + v);
        } else if (k == "vib") {
          n.vib_depth = x;
          size_t comma = v.find(',');
          n.vib_rate = comma == std::string::npos ? 6.0 : std::atof(v.c_str() + comma + 1);
        } else
          return fail("unknown key " + k);
      }
      if (n.start < 0 || n.dur <= 0 || n.release < 0 || n.start + n.dur + n.release > 5.0) return fail("note times out of range");
      cur.notes.push_back(n);
    } else if (w[0] == "end" && open) {
      if (cur.notes.empty()) return fail("sound without notes");
      if (!render(cur, rate, argv[2])) return fail("cannot write " + cur.file);
      open = false;
    } else {
      return fail("unknown line");
    }
  }
  if (open) return fail("sound without end");
  return 0;
}
